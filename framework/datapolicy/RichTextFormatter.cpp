/*
 * Parses Markdown with cmark, walks the tree by enter and exit events, and appends tags and
 * escaped text to one string that is trimmed at the end. The writer carries three pieces of state
 * between events: a stack of list tightness, a stack telling which links were opened, and a count
 * of enclosing images. What is pushed or counted on entering a node is undone on leaving it, so a
 * change to one half of a case needs the same change in the other.
 */
#include "framework/datapolicy/RichTextFormatter.h"

#include <cmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "framework/datapolicy/DataPolicyUtil.h"

namespace TarvellGames::Framework::Services::DataPolicy {

namespace {

constexpr const char* kHighlightOpen = "\n<margin=5em><mark=#cecece><color=#000000>";
constexpr const char* kHighlightClose = "</color></mark></margin>\n";

// Text as the labels show it: a '<' can never begin a tag.
std::string Escape(const char* literal) {
  // "a<b" becomes "a<noparse><</noparse>b". A '>' is copied as it is, since without a '<' before
  // it no tag is open. Going byte by byte is fine for UTF-8, where the byte of '<' never occurs
  // inside a longer character. A null literal gives an empty string.
  std::string out;
  for (const char* p = literal ? literal : ""; *p; ++p) {
    if (*p == '<')
      out += "<noparse><</noparse>";
    else
      out += *p;
  }
  return out;
}

class Writer {
 public:
  explicit Writer(const RichTextFormatter::LinkResolver& resolver) : resolver_(resolver) {}

  void Walk(cmark_node* document) {
    std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> it(cmark_iter_new(document), &cmark_iter_free);
    for (cmark_event_type ev; (ev = cmark_iter_next(it.get())) != CMARK_EVENT_DONE;) {
      cmark_node* node = cmark_iter_get_node(it.get());
      const bool entering = ev == CMARK_EVENT_ENTER;
      // The reset makes the node's exit the current event, so the next call moves on to what
      // follows the node and Step never sees that exit. A case that returns true must therefore
      // write its whole output on entering.
      if (Step(node, entering) && entering) cmark_iter_reset(it.get(), node, CMARK_EVENT_EXIT);
    }
  }
  std::string out;

 private:
  void Line() { out += "\n"; }
  // The innermost list or quote decides, not the outer ones.
  bool Tight() const { return !tight_.empty() && tight_.back(); }
  bool Plain() const { return plain_ > 0; }

  // Writes the node's part; true when its children are to be skipped.
  bool Step(cmark_node* node, bool entering) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_DOCUMENT:
      case CMARK_NODE_THEMATIC_BREAK:
        return false;
      case CMARK_NODE_LIST:
        Line();
        // For "- a" and "- b" the list pushes true, its paragraphs add no breaks, and the trimmed
        // result is "<indent=15%>a</indent>", a newline, "<indent=15%>b</indent>".
        if (entering) tight_.push_back(cmark_node_get_list_tight(node) != 0);
        else if (!tight_.empty()) tight_.pop_back();
        return false;
      case CMARK_NODE_ITEM:
        if (entering) out += "<indent=15%>";
        else { out += "</indent>"; Line(); }
        return false;
      case CMARK_NODE_HTML_BLOCK:
        // Raw markup is shown as text, never interpreted.
        out += Escape(cmark_node_get_literal(node));
        return true;
      case CMARK_NODE_PARAGRAPH:
        if (Tight()) return false;
        if (entering) out += "\n";
        else Line();
        return false;
      case CMARK_NODE_HEADING:
        if (entering) out += "\n<size=+" + std::to_string(cmark_node_get_heading_level(node)) + ">";
        else { out += "</size>"; Line(); }
        return false;
      case CMARK_NODE_BLOCK_QUOTE:
        // Pushing false gives paragraphs their line breaks back in a quote that stands inside a
        // tight list; the pop restores the list's own setting.
        if (entering) { out += kHighlightOpen; tight_.push_back(false); }
        else { if (!tight_.empty()) tight_.pop_back(); out += kHighlightClose; Line(); }
        return false;
      case CMARK_NODE_CODE_BLOCK:
        out += kHighlightOpen;
        out += Escape(cmark_node_get_literal(node));
        out += kHighlightClose;
        Line();
        return true;
      case CMARK_NODE_TEXT:
        out += Escape(cmark_node_get_literal(node));
        return true;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        Line();
        return true;
      case CMARK_NODE_CODE:
        // Inside an image description the code's text is kept but the highlight tags are left out.
        if (Plain()) { out += Escape(cmark_node_get_literal(node)); return true; }
        out += kHighlightOpen;
        out += Escape(cmark_node_get_literal(node));
        out += kHighlightClose;
        Line();
        return true;
      case CMARK_NODE_HTML_INLINE:
        out += Escape(cmark_node_get_literal(node));
        return true;
      case CMARK_NODE_STRONG:
        if (!Plain()) out += entering ? "<b>" : "</b>";
        return false;
      case CMARK_NODE_EMPH:
        return false;
      // A count, not a flag, because a description can itself hold an image; leaving the inner one
      // must not end plain mode for the outer.
      case CMARK_NODE_IMAGE:
        // Its description is written as plain text.
        plain_ += entering ? 1 : -1;
        return false;
      case CMARK_NODE_LINK: {
        // An image encloses a link completely, so both of the link's events return here and links_
        // stays balanced.
        if (Plain()) return false;
        const std::string target = Target(node);
        // A target that could leave the attribute is written as plain text.
        const bool safe = target.find_first_of("\"<>") == std::string::npos;
        if (entering) {
          // The decision is stored for the exit event. Target runs the resolver on both events,
          // and a different second answer must not leave a tag unclosed or close one never opened.
          links_.push_back(safe);
          if (safe) out += "<color=#1078FC><b><link=\"" + target + "\">";
        } else {
          const bool wasSafe = !links_.empty() && links_.back();
          if (!links_.empty()) links_.pop_back();
          if (wasSafe) out += "</link></b></color>";
        }
        return false;
      }
      default:
        // The exception leaves through Convert; the unique_ptrs free the iterator and the tree on
        // the way.
        throw std::runtime_error(std::string("Block type ") + cmark_node_get_type_string(node) +
                                 " is not supported.");
    }
  }

  std::string Target(cmark_node* node) const {
    const char* url = cmark_node_get_url(node);
    std::string target = url ? url : "";
    return resolver_ ? resolver_(target) : target;
  }

  // Only a reference is kept, so the resolver has to outlive the writer. In Convert it does, the
  // default argument included.
  const RichTextFormatter::LinkResolver& resolver_;
  // The initial false stands for the document level, where paragraphs get their breaks.
  std::vector<bool> tight_{false};
  std::vector<bool> links_;
  int plain_ = 0;
};

// For "\n hi\n" the first kept index is 2 and the last is 3, so two characters are taken. Text of
// nothing but white space gives an empty string.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string RichTextFormatter::Convert(const std::string& markdown, const LinkResolver& resolver) {
  std::unique_ptr<cmark_node, decltype(&cmark_node_free)> document(
      cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT), &cmark_node_free);
  if (!document) return "";
  Writer writer(resolver);
  writer.Walk(document.get());
  return Trim(writer.out);
}

namespace Util {
// Without a resolver, link targets are taken as the Markdown gives them.
std::string MarkDownToRichText(const std::string& markdown) { return RichTextFormatter::Convert(markdown); }
}  // namespace Util

}  // namespace TarvellGames::Framework::Services::DataPolicy
