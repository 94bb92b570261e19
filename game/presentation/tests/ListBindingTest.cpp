/*
 * Drives a list binding through the shared "ui" context and checks the item objects it builds. The
 * fixture registers item templates and builds one list bound to "order.list.content"; a test
 * writes a comma-separated text to that path, and the list clones its template per entry and
 * re-roots the clone at the entry's path. Building happens inside SetValue, while the initialized
 * event of a filled list, the destruction of replaced items and the wiring of buttons wait for an
 * engine step. Tests therefore check once before Step and again after it. Listener counts on data
 * nodes show whether removed items let go of their paths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/presentation/tests/BindingTestSupport.h"

namespace BindingTest {
namespace {

using Core::Value;

class ListTest : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // An order item: its button, a reward label and a secondary "info" button.
    Templates::Register("OrderItem", [](GameObject& go) {
      go.AddComponent<RectTransform>();
      go.AddComponent<Image>();
      go.AddComponent<Button>();
      auto& item = go.AddComponent<Comp::ListItemButton>();
      // A placeholder path. The list overwrites it with the entry's own path, and an entry without
      // text leaves it standing, which is why some tests look for "template" and
      // "template.reward".
      item.path = "template";
      auto& reward = GameObject::Create("Reward", &go);
      reward.AddComponent<Text>();
      // Relative to the item above it: once the item is re-rooted at "b", this label listens at
      // "b.reward", while its original path stays "reward".
      reward.AddComponent<Comp::TextBinding>().path = "reward";
      auto& info = GameObject::Create("Info", &go);
      info.AddComponent<Image>();
      item.secondaryButton = info.AddComponent<Button>().ref<Button>();
    });
    // Carries a list item but no Button, which is the condition for the warning tested at the end.
    Templates::Register("Bare", [](GameObject& go) { go.AddComponent<Comp::ListItemButton>(); });
    auto& go = Build(*root, "List", [&](GameObject& g) {
      g.AddComponent<ScrollRect>();
      auto& content = GameObject::Create("Content", &g);
      content.AddComponent<RectTransform>();
      auto& l = g.AddComponent<Comp::ListComponentBinding>();
      l.path = "order.list.content";
      l.itemTemplate = "OrderItem";
      l.scrollContent = content.ref();
      list = &l;
    });
    // Content is the only child made under the list's object at this point, so index 0 is the
    // scroll content. Item parents are compared with this pointer.
    content = go.child(0);
    list->OnListItemsCreatedEvent.Add([this] { events.push_back("created"); });
    list->OnListItemsInitializedEvent.Add([this] { events.push_back("initialized"); });
  }

  std::string RewardText(Comp::ListItemComponentBinding* item) {
    return item->gameObject().FindChild("Reward")->GetComponent<Text>()->text;
  }

  Comp::ListComponentBinding* list = nullptr;
  GameObject* content = nullptr;
  std::vector<std::string> events;
};

TEST_F(ListTest, ItemsAreBuiltInOrderAndReRootedBelowTheirPaths) {
  // Written before any item exists, so the label of item "b" has to pick up the stored value when
  // it is built, not just later changes.
  ui->SetValue("b.reward", Value(50));
  ui->SetValue("order.list.content", Value("a,b,c"));
  auto items = list->GetCurrentListItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->ContextPath(), "a");
  EXPECT_EQ(items[1]->ContextPath(), "b");
  EXPECT_EQ(items[2]->ContextPath(), "c");
  auto* label = items[1]->gameObject().FindChild("Reward")->GetComponent<Comp::TextBinding>();
  EXPECT_EQ(label->ContextPath(), "b.reward");
  EXPECT_EQ(label->OriginalPath(), "reward");
  EXPECT_EQ(RewardText(items[1]), "50");
  ui->SetValue("b.reward", Value(75));  // item values follow without a rebuild
  EXPECT_EQ(RewardText(items[1]), "75");
  for (auto* item : items) {
    EXPECT_EQ(item->gameObject().parent(), content);
    EXPECT_TRUE(item->gameObject().activeSelf());
    EXPECT_EQ(item->transform().localScale(), Vector3::one());
  }
  // No frame has run yet, so "created" must have been raised inside SetValue itself.
  EXPECT_EQ(events, (std::vector<std::string>{"created"}));
  Engine::Current().Step(0.016f);  // the initialized event waits for the end of the frame
  EXPECT_EQ(events, (std::vector<std::string>{"created", "initialized"}));
}

TEST_F(ListTest, EmptyValuesMakeNoItemsAndRaiseBothEventsAtOnce) {
  ui->SetValue("order.list.content", Value("a,b"));
  for (Value empty : {Value("null"), Value()}) {
    // Drops what the fill before this round recorded. No step runs in this test, so the
    // initialized event of a filled list, which waits for the end of a frame, cannot slip in
    // between.
    events.clear();
    ui->SetValue("order.list.content", empty);
    EXPECT_TRUE(list->GetCurrentListItems().empty()) << empty.ToString();
    // The order is the reverse of a filled list's: with nothing to wait for, "initialized" comes
    // at once and ahead of "created".
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "created"})) << empty.ToString();
    // Puts an item back so that the next empty value again has something to remove.
    ui->SetValue("order.list.content", Value("a"));
  }
}

TEST_F(ListTest, TheEmptyTextIsOneItemThatKeepsTheTemplatePath) {
  ui->SetValue("order.list.content", Value("a,b"));
  ui->SetValue("order.list.content", Value(""));
  auto items = list->GetCurrentListItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->ContextPath(), "template");
}

TEST_F(ListTest, EmptyEntriesKeepTheTemplatePathAndRewritesDoNotRebuild) {
  // Three entries come out of two commas, the middle one without text. It still gets an item, so
  // indices keep matching the positions in the text.
  ui->SetValue("order.list.content", Value("a,,b"));
  auto items = list->GetCurrentListItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1]->ContextPath(), "template");
  EXPECT_EQ(items[1]->gameObject().FindChild("Reward")->GetComponent<Comp::TextBinding>()->ContextPath(),
            "template.reward");
  events.clear();
  ui->SetValue("order.list.content", Value("a,,b"));
  EXPECT_TRUE(events.empty());
  // Compares pointers: the same item objects must still be there, not equal-looking new ones.
  EXPECT_EQ(list->GetCurrentListItems(), items);
}

TEST_F(ListTest, ANewValueReplacesEveryItem) {
  ui->SetValue("order.list.content", Value("a,b"));
  // Weak references turn false once their object is destroyed, so they can be tested after the
  // step, when raw pointers would dangle.
  std::vector<Ref<Comp::ListItemComponentBinding>> old;
  for (auto* item : list->GetCurrentListItems()) old.push_back(item->ref<Comp::ListItemComponentBinding>());
  ui->SetValue("order.list.content", Value("a,b,c"));
  EXPECT_EQ(list->GetCurrentListItems().size(), 3u);
  for (auto& r : old) {
    // Still alive here, because destruction waits for the end of the frame; the two checks below
    // dereference it.
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->gameObject().activeSelf());  // taken out and hidden at once
    EXPECT_EQ(r->gameObject().parent(), nullptr);
  }
  Engine::Current().Step(0.016f);
  for (auto& r : old) EXPECT_FALSE(r);  // destroyed at the end of the frame
  // The old items' bindings left their nodes: one label listens at a.reward.
  EXPECT_EQ(ui->GetDataNode("a.reward").listenerCount(), 1u);
  // Round 0 writes "a,b,c", which is already the value, so nothing is rebuilt; rounds 1 to 4
  // switch between two and three items and rebuild each time. A listener leaked by a rebuild would
  // push the count below above 1.
  for (int i = 0; i < 5; ++i) {
    ui->SetValue("order.list.content", Value(i % 2 ? "a,b" : "a,b,c"));
    Engine::Current().Step(0.016f);
  }
  EXPECT_EQ(ui->GetDataNode("a.reward").listenerCount(), 1u);
}

TEST_F(ListTest, ADestroyedListNoLongerFollowsItsPath) {
  ui->SetValue("order.list.content", Value("a,b"));
  GameObject::Destroy(&list->gameObject());
  Engine::Current().Step(0.016f);
  EXPECT_EQ(ui->GetDataNode("order.list.content").listenerCount(), 0u);
  EXPECT_EQ(ui->GetDataNode("a.reward").listenerCount(), 0u);
  ui->SetValue("order.list.content", Value("a,b,c"));  // nothing is rebuilt, nothing breaks
  Engine::Current().Step(0.016f);
  // The list was built under the root, so a zero count shows that it is gone and that no item was
  // left behind there.
  EXPECT_EQ(root->childCount(), 0u);
}

TEST_F(ListTest, ItemButtonsRaiseTheirOwnClickEvents) {
  std::vector<std::string> clicks;
  list->OnListItemsCreatedEvent.Add([&] {
    for (auto* item : list->GetCurrentListItems()) {
      // The cast is unchecked and holds only because the "OrderItem" template adds a
      // ListItemButton. With another template this handler would need a test first.
      auto* b = static_cast<Comp::ListItemButton*>(item);
      b->OnClickEvent.Add([&](Comp::ListItemButton& it) { clicks.push_back("main " + it.ContextPath()); });
      b->OnSecondaryButtonClickEvent.Add(
          [&](Comp::ListItemButton& it) { clicks.push_back("info " + it.ContextPath()); });
    }
  });
  ui->SetValue("order.list.content", Value("order.list.item.0,order.list.item.1"));
  Engine::Current().Step(0.016f);  // first run wires the buttons
  auto items = list->GetCurrentListItems();
  items[1]->gameObject().GetComponent<Button>()->Press();
  items[0]->gameObject().FindChild("Info")->GetComponent<Button>()->Press();
  EXPECT_EQ(clicks, (std::vector<std::string>{"main order.list.item.1", "info order.list.item.0"}));
}

TEST_F(ListTest, AnItemWithoutAButtonWarnsOnce) {
  // The template is looked up by name at the next rebuild, so changing it here affects the items
  // built by the write below.
  list->itemTemplate = "Bare";
  ConsoleCapture log;
  ui->SetValue("order.list.content", Value("x"));
  Engine::Current().Step(0.016f);
  EXPECT_TRUE(log.Contains("Couldn't find any button!", LogType::Warning));
  list->itemTemplate = "Missing";
  ui->SetValue("order.list.content", Value("y"));
  // An unknown template yields an empty list and an error in the log, and the item of the previous
  // value is gone as well.
  EXPECT_TRUE(list->GetCurrentListItems().empty());
  EXPECT_TRUE(log.Contains("no template named 'Missing'", LogType::Error));
}

}  // namespace
}  // namespace BindingTest
