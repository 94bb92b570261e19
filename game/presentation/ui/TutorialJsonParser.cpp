/*
 * Replaces placeholders in the tutorial script with numbers taken from live scene objects. Parse
 * makes three passes over the text, for whole positions, single members and members with
 * arithmetic; each pass goes through Rewrite, which asks a callback for the replacement. The
 * callbacks get their position from CanvasPosition, which needs both a stored object and a menu
 * canvas above the menu manager, and leave the placeholder alone when either is absent.
 */
#include "game/presentation/ui/TutorialJsonParser.h"

#include <regex>

#include "game/presentation/menus/Menu.h"
#include "game/presentation/menus/Widgets.h"
#include "game/simulation/config/ConfigFactory.h"
#include "platform/core/Console.h"
#include "platform/core/NumberText.h"

namespace TarvellGames::Sowmere {

namespace {

Platform::UI::Canvas* MenuCanvas() {
  auto* manager = MenuManager::instance();
  return manager ? manager->gameObject().GetComponentInParent<Platform::UI::Canvas>() : nullptr;
}

float Member(const Platform::Vector2& v, const std::string& letter) {
  if (letter == "x") return v.x;
  if (letter == "y") return v.y;
  throw std::invalid_argument("Tutorial placeholder member \"" + letter + "\" is neither x nor y");
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  // The search resumes after the inserted text, so a replacement that contained the searched text
  // would not be replaced again. The searched text must not be empty, or the loop would not end;
  // the patterns here cannot match an empty string.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

template <class F>
std::string Rewrite(const std::string& text, const std::regex& pattern, F value) {
  std::string out = text;
  // Matches are read from the original text while the copy is edited, so the iterator stays valid.
  // A placeholder that occurs twice is replaced everywhere at its first match.
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    std::string replacement;
    if (value(*it, replacement)) out = ReplaceAll(out, it->str(), replacement);
  }
  return out;
}

}  // namespace

bool TutorialJsonParser::CanvasPosition(DataBinding::Core::Context* ui, const std::string& name,
                                        Platform::Vector2& out) {
  if (!ui) return false;
  Platform::GameObject* go = nullptr;
  try {
    go = ui->GetValue<Platform::GameObject*>("tutorialref." + name);
  } catch (const std::exception&) {
    return false;
  }
  auto* canvas = MenuCanvas();
  if (!go || !canvas) return false;
  out = CanvasExtensions::WorldToCanvas(*canvas, go->transform().position());
  return true;
}

std::string TutorialJsonParser::Parse(DataBinding::Core::Context* ui, const std::string& json) {
  static const std::regex vector(R"((\*\[\[)([a-zA-Z]+)(\]\]\*))");
  static const std::regex field(R"((\*\[\[)([a-zA-Z]+)(\])([a-zA-Z])(\]\*))");
  static const std::regex calculated(R"((\*\[\[)([a-zA-Z]+)(\])(\w)(\+|\-|\*|\/)(\d+)(\]\*))");
  using Platform::NumberText::General;
  std::string text = Rewrite(json, vector, [ui](const std::smatch& m, std::string& out) {
    Platform::Vector2 p;
    if (!CanvasPosition(ui, m[2].str(), p)) return false;
    out = "{\"x\":" + General(p.x) + ",\"y\":" + General(p.y) + "}";
    Platform::Console::Log("Tutorial reference " + m[2].str() + " at " + out);
    return true;
  });
  text = Rewrite(text, field, [ui](const std::smatch& m, std::string& out) {
    Platform::Vector2 p;
    // The lookup comes before Member, so a wrong member letter throws only when the element's
    // position was found.
    if (!CanvasPosition(ui, m[2].str(), p)) return false;
    out = General(Member(p, m[4].str()));
    return true;
  });
  return Rewrite(text, calculated, [ui](const std::smatch& m, std::string& out) {
    Platform::Vector2 p;
    if (!CanvasPosition(ui, m[2].str(), p)) return false;
    const float v = Member(p, m[4].str());
    const float n = std::stof(m[6].str());
    const std::string op = m[5].str();
    // The position is the left operand: with y = 120, "y-20" gives 100 and "y/4" gives 30.
    const float r = op == "+" ? n + v : op == "-" ? v - n : op == "*" ? n * v : v / n;
    out = General(r);
    return true;
  });
}

void TutorialJsonParser::Install() {
  // The context is looked up at each parse, not once at installation.
  TutorialFactory::SetPreprocessor(
      [](const std::string& text) { return Parse(DataBinding::Core::ContextManager::Inst()["ui"], text); });
}

}  // namespace TarvellGames::Sowmere
