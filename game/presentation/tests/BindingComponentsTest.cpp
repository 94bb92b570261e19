/*
 * Checks the binding components against a live context: each test binds a component to a path,
 * sets values on that path and looks at the widget on the same object. Most expectations follow
 * SetValue directly, because a value reaches its bindings within the call. Engine steps are needed
 * only where the result waits for a frame, as with the fill animation, the popup's height and
 * deferred destruction. The fixture supplies the context and the root object that the tests share.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/presentation/tests/BindingTestSupport.h"

namespace BindingTest {
namespace {

using Core::Value;

// Records every value its target would show.
struct RecordingBinding : Comp::ComponentBinding<Text, std::string> {
  // Kept in the order of arrival, so a test can tell a skipped value from one that was shown and
  // then overwritten.
  std::vector<std::string> shown;
  void OnValueChanged(const std::string& v) override { shown.push_back(v); }
};

using ComponentsTest = Fixture;

TEST_F(ComponentsTest, TextBindingShowsTheValueAtCreationAndFollowsIt) {
  // The value is stored before the binding exists, so the first expectation covers the display at
  // creation; the later ones cover updates and the text form of each kind.
  ui->SetValue("player.gold", Value(1200));
  auto& b = Bind<Comp::TextBinding, Text>("player.gold");
  auto* text = b.gameObject().GetComponent<Text>();
  EXPECT_EQ(text->text, "1200");
  ui->SetValue("player.gold", Value(true));
  EXPECT_EQ(text->text, "True");
  ui->SetValue("player.gold", Value(2.5f));
  EXPECT_EQ(text->text, "2.5");
  // A text that is a resource link is never shown: the path becomes null.
  ui->SetValue("player.gold", Value("@Sprites/coin"));
  EXPECT_EQ(text->text, "");
  EXPECT_TRUE(ui->GetValue("player.gold").isNull());
}

TEST_F(ComponentsTest, AWrongKindShowsTheDefaultAndLogsOneError) {
  auto& b = Bind<Comp::ToggleBinding, Toggle>("flag");
  auto* toggle = b.gameObject().GetComponent<Toggle>();
  ui->SetValue("flag", Value(1));
  EXPECT_TRUE(toggle->isOn());
  // The capture starts after the valid number has been set, so the count covers the text "yes"
  // alone. That text cannot be read as a flag and falls back to off, while "TRUE" below is
  // accepted in capitals.
  ConsoleCapture log;
  ui->SetValue("flag", Value("yes"));
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(log.Count(LogType::Error), 1u);
  ui->SetValue("flag", Value("TRUE"));
  EXPECT_TRUE(toggle->isOn());
}

TEST_F(ComponentsTest, ResourceLinksLoadSpritesFromTheResourcesOnly) {
  Resources::RegisterSprite("Sprites/coin", 64, 32);
  // Two bindings of different kinds listen to one path, to show that a single link feeds both with
  // the same sprite object. The native size option makes the image take the sprite's 64x32 as its
  // own size.
  auto& image = Bind<Comp::ImageBinding, Image>("item.image", [](auto& b) { b.setNativeSize = true; });
  auto& renderer = Bind<Comp::SpriteBinding, SpriteRenderer>("item.image");
  ConsoleCapture log;
  ui->SetValue("item.image", Value("@Sprites/coin"));
  auto* img = image.gameObject().GetComponent<Image>();
  ASSERT_TRUE(img->sprite);
  EXPECT_EQ(img->sprite->name, "Sprites/coin");
  EXPECT_EQ(img->rectTransform().sizeDelta(), Vector2(64, 32));
  EXPECT_EQ(renderer.gameObject().GetComponent<SpriteRenderer>()->sprite, img->sprite);
  EXPECT_EQ(ui->GetValue<std::shared_ptr<Sprite>>("item.image"), img->sprite);  // the link is replaced
  EXPECT_TRUE(log.Contains("Processing resource link string: @Sprites/coin in Context", LogType::Info));
  EXPECT_FALSE(log.Contains("Attempting to load sprite"));  // the library's silent logger

  // Unknown sprites and names that would leave the assets load nothing.
  for (const char* link : {"@Sprites/none", "@../Sprites/coin", "@/etc/passwd"}) {
    ui->SetValue("item.image", Value(link));
    EXPECT_EQ(img->sprite, nullptr) << link;
    EXPECT_TRUE(ui->GetValue("item.image").isNull()) << link;
    // The good link is put back after each bad one, so the next round starts with a sprite on show
    // and its null check proves that the bad link cleared it.
    ui->SetValue("item.image", Value("@Sprites/coin"));
  }
}

TEST_F(ComponentsTest, ADisabledBindingRecordsValuesAndShowsOnlyTheLatestWhenEnabled) {
  auto& b = Bind<RecordingBinding, Text>("score");
  // Drops anything recorded at creation, so the list holds only what arrives after the binding is
  // disabled. Of "1" and "2", set while it is disabled, just "2" is shown on enabling.
  b.shown.clear();
  b.setEnabled(false);
  ui->SetValue("score", Value("1"));
  ui->SetValue("score", Value("2"));
  EXPECT_TRUE(b.shown.empty());
  b.setEnabled(true);
  EXPECT_EQ(b.shown, (std::vector<std::string>{"2"}));
}

TEST_F(ComponentsTest, ContextComesFromTheLayoutAParentBindingOrTheNearestContext) {
  auto& other = GameObject::Create("Other").AddComponent<Core::Context>();
  other.contextName = "other";
  other.SetValue("v", Value("from other"));
  ui->SetValue("v", Value("from ui"));
  // Both contexts hold a value under the same path, so the text shown tells which context the
  // binding chose.
  auto& explicitCtx = Bind<Comp::TextBinding, Text>("v", [&](auto& b) { b.context = other.ref<Core::Context>(); });
  EXPECT_EQ(explicitCtx.gameObject().GetComponent<Text>()->text, "from other");
  auto& nearest = Bind<Comp::TextBinding, Text>("v");
  EXPECT_EQ(nearest.ComponentContext(), ui);
  // The first binding on the object (the binding itself, when it is the first)
  // lends its context; a later binding on an object takes the earlier one's.
  auto& child = Bind<Comp::TextBinding, Text>("v", {}, &explicitCtx.gameObject());
  EXPECT_EQ(child.ComponentContext(), ui);
  EXPECT_EQ(child.parentComponent.get(), &child);
  // Here the second binding has no context of its own and sits behind one that names the other
  // context, so it must take that one instead of the nearer ui. Its path differs, which shows that
  // only the context is lent.
  Comp::TextBinding* second = nullptr;
  Build(*root, "Pair", [&](GameObject& go) {
    go.AddComponent<Text>();
    auto& first = go.AddComponent<Comp::TextBinding>();
    first.path = "v";
    first.context = other.ref<Core::Context>();
    second = &go.AddComponent<Comp::TextBinding>();
    second->path = "w";
  });
  EXPECT_EQ(second->ComponentContext(), &other);

  ConsoleCapture log;
  // This object has no parent and so no context above it. It is kept inactive while its parts are
  // added, so that the path is in place before the binding is enabled.
  auto& loose = GameObject::Create("Loose");
  loose.SetActive(false);
  loose.AddComponent<Text>();
  loose.AddComponent<Comp::TextBinding>().path = "v";
  loose.SetActive(true);
  EXPECT_TRUE(log.Contains("Error: Unable to find context object in item: Loose ", LogType::Warning));
  EXPECT_TRUE(log.Contains("Warning: BindingObject is NULL in object: Loose", LogType::Warning));
  loose.SetActive(false);
  EXPECT_EQ(log.Count(LogType::Warning), 3u);  // creation, the enabling's retry, the disabling
}

TEST_F(ComponentsTest, ADestroyedBindingLeavesItsNode) {
  auto& b = Bind<Comp::TextBinding, Text>("gone");
  // A count of one before the destruction makes the later zero meaningful: the binding did
  // register and then took itself off.
  EXPECT_EQ(ui->GetDataNode("gone").listenerCount(), 1u);
  GameObject::Destroy(&b.gameObject());
  // Destroy takes effect during the engine's step, not at the call, so the listener count is
  // checked only after it.
  Engine::Current().Step(0.016f);
  EXPECT_EQ(ui->GetDataNode("gone").listenerCount(), 0u);
  ui->SetValue("gone", Value("still fine"));
}

TEST_F(ComponentsTest, ButtonListenerBindingReplacesCodeListenersAndKeepsTheLayouts) {
  // Three separate counters tell apart the listener saved with the layout, the action that comes
  // as a value and the one added by code.
  int layout = 0, fromValue = 0, codeAdded = 0;
  auto& b = Bind<Comp::ButtonListenerBinding, Button>("popup.ok", [&](auto& binding) {
    binding.gameObject().template GetComponent<Button>()->onClick.AddPersistentListener([&] { ++layout; });
  });
  auto* button = b.gameObject().GetComponent<Button>();
  // Added after the binding was created but before any value arrives, so it is the arriving action
  // that removes it: its counter is still zero after the press.
  button->onClick.AddListener([&] { ++codeAdded; });
  ui->SetValue("popup.ok", Value(Core::MakeAction([&] { ++fromValue; })));
  button->Press();
  EXPECT_EQ(layout, 1);
  EXPECT_EQ(fromValue, 1);
  EXPECT_EQ(codeAdded, 0);
  // A null value takes the earlier action away without putting another in its place. The second
  // press therefore raises only the layout's counter to 2, while the value's counter stays at 1.
  ui->SetValue("popup.ok", Value());
  button->Press();
  EXPECT_EQ(layout, 2);
  EXPECT_EQ(fromValue, 1);
}

TEST_F(ComponentsTest, DisabledItemBindingHasThreeLooks) {
  GameObject* lock = nullptr;
  auto& b = Bind<Comp::DisabledItemBinding, Image>("item.state", [&](auto& binding) {
    lock = &GameObject::Create("Lock", &binding.gameObject());
    binding.lockImage = lock->ref();
    binding.button = binding.gameObject().template AddComponent<Button>().template ref<Button>();
  });
  auto* image = b.gameObject().GetComponent<Image>();
  auto* button = b.gameObject().GetComponent<Button>();
  struct Case {
    int value;
    Color color;
    bool lockShown, clickable;
  };
  // The order matters, as every case starts from the look the one before it left. State 1 comes
  // twice, the second time after the clickable state 0, and the unknown 7 follows a locked look,
  // so it must undo the black colour, the lock and the blocked button to match state 0.
  for (const Case& c : {Case{1, Color::black(), true, false}, Case{2, Color::white(), false, false},
                        Case{0, Color::white(), false, true}, Case{1, Color::black(), true, false},
                        Case{7, Color::white(), false, true}}) {
    ui->SetValue("item.state", Value(c.value));
    EXPECT_EQ(image->color, c.color) << c.value;
    EXPECT_EQ(lock->activeSelf(), c.lockShown) << c.value;
    EXPECT_EQ(button->interactable, c.clickable) << c.value;
  }
}

TEST_F(ComponentsTest, ObjectTogglesScalesAndStates) {
  auto& target = GameObject::Create("Target", root);
  auto& toggle = Bind<Comp::SceneObjectToggleBinding>("shown", [&](auto& b) {
    b.sceneObject = target.ref();
    // With the inversion, false shows the target and true hides it.
    b.invert = true;
  });
  (void)toggle;
  ui->SetValue("shown", Value(false));
  EXPECT_TRUE(target.activeSelf());
  ui->SetValue("shown", Value(true));
  EXPECT_FALSE(target.activeSelf());

  auto& scale = Bind<Comp::ScaleProgressBinding>("progress");
  // Uneven scales on y and z prove that progress writes x alone. The value 1.5 is held to 1 and -1
  // to 0, while 2 and 3 stay as they were.
  scale.transform().setLocalScale({0.5f, 2.0f, 3.0f});
  ui->SetValue("progress", Value(1.5f));
  EXPECT_EQ(scale.transform().localScale(), Vector3(1.0f, 2.0f, 3.0f));
  ui->SetValue("progress", Value(-1));
  EXPECT_EQ(scale.transform().localScale().x, 0.0f);

  auto& a = GameObject::Create("A", root);
  auto& bObj = GameObject::Create("B", root);
  // The first list names the objects the state shows, the second those it hides, and the last flag
  // says whether the button can be pressed. The two states mirror each other, so each switch must
  // flip both objects.
  Comp::State locked{"locked", {a.ref()}, {bObj.ref()}, false};
  Comp::State unlocked{"unlocked", {bObj.ref()}, {a.ref()}, true};
  auto& states = Bind<Comp::ButtonStateBinding, Button>("catalogue.state",
                                                        [&](auto& b) { b.buttonStates = {locked, unlocked}; });
  auto* button = states.gameObject().GetComponent<Button>();
  ui->SetValue("catalogue.state", Value("locked"));
  EXPECT_TRUE(a.activeSelf());
  EXPECT_FALSE(bObj.activeSelf());
  EXPECT_FALSE(button->interactable);
  ui->SetValue("catalogue.state", Value("unlocked"));
  EXPECT_TRUE(bObj.activeSelf());
  EXPECT_FALSE(a.activeSelf());
  EXPECT_TRUE(button->interactable);
  ui->SetValue("catalogue.state", Value("nothing"));  // no such state: nothing changes
  EXPECT_TRUE(button->interactable);
  EXPECT_TRUE(bObj.activeSelf());
}

TEST_F(ComponentsTest, ImageFillAnimatesFromThePreviousTarget) {
  auto& fill = Bind<Comp::ImageFillBinding, Image>("xp", [](auto& b) { b.fillAnimationLength = 1.0f; });
  auto* image = fill.gameObject().GetComponent<Image>();
  ui->SetValue("xp", Value(1.0f));
  for (int i = 0; i < 5; ++i) Engine::Current().Step(0.1f);  // half way from 0 to 1
  // Five steps of 0.1 give 0.4 and not 0.5, because the first step after a change shows the
  // starting value and only the four after it move the fill.
  EXPECT_NEAR(image->fillAmount(), 0.4f, 1e-5f);
  ui->SetValue("xp", Value(0.5f));
  // The new run starts at 1.0, the target of the interrupted one, and not at the 0.4 on screen, so
  // the fill jumps before it moves down to 0.5.
  EXPECT_FLOAT_EQ(fill.fromValue, 1.0f);
  Engine::Current().Step(0.1f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);  // starts from the previous target
  // Twelve more steps go beyond the length of one second, so the fill has settled on its target
  // whatever the rounding of the steps.
  for (int i = 0; i < 12; ++i) Engine::Current().Step(0.1f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
  ui->SetValue("xp", Value(3.0f));
  EXPECT_FLOAT_EQ(fill.targetValue, 1.0f);  // clamped
}

TEST_F(ComponentsTest, BuildingPopupFitsItsHeightOneFrameLater) {
  struct Case {
    float value, contentHeight, height;
  };
  // With the value 0 the content decides the height: 900 gives 1000 and 100 gives 250, so the
  // difference is no fixed margin. A value of 770 is taken as the height itself, although the
  // content is just 100 tall.
  for (const Case& c : {Case{0, 900, 1000}, Case{0, 100, 250}, Case{770, 100, 770}}) {
    auto& panel = GameObject::Create("Panel", root);
    panel.AddComponent<RectTransform>();
    auto& layout = panel.AddComponent<VerticalLayoutGroup>();
    auto& group = panel.AddComponent<CanvasGroup>();
    auto& content = GameObject::Create("Content", &panel).AddComponent<RectTransform>();
    content.setSizeDelta({100, c.contentHeight});
    auto& fit = Bind<Comp::CustomBuildingMenuSizeBinding>("building.popup.size", [&](auto& b) {
      b.popupGroup = group.ref<CanvasGroup>();
      b.content = content.ref<RectTransform>();
    }, &panel);
    auto* rt = fit.gameObject().GetComponent<RectTransform>();
    // The start height of 10 matches no expected result, and the width of 300 must survive the
    // fitting.
    rt->setSizeDelta({300, 10});
    const int passes = layout.layoutPasses();
    ui->SetValue("building.popup.size", Value(c.value));
    // The group is invisible until the height is fitted in the next step, so the popup is not seen
    // at its old size.
    EXPECT_EQ(group.alpha(), 0.0f);
    Engine::Current().Step(0.016f);
    EXPECT_EQ(rt->sizeDelta(), Vector2(300, c.height)) << c.value << " " << c.contentHeight;
    EXPECT_EQ(group.alpha(), 1.0f);
    // The count was taken before the value was set, so a higher one shows that the parent's layout
    // was run again for the new height.
    EXPECT_GT(layout.layoutPasses(), passes);
    ui->SetValue("building.popup.size", Value(-1.0f));  // next case starts from a change
    // Removed at once and not at the next step, so the old binding no longer listens when the next
    // case sets the shared path.
    GameObject::DestroyImmediate(&panel);
  }
}

TEST_F(ComponentsTest, TutorialReferencesAreStoredInTheContextAtCreation) {
  auto& storage = GameObject::Create("StorageButton", root);
  auto& b = Bind<Comp::TutorialReferenceBinding>("", [&](auto& binding) {
    // No value is set in this test: the references have to be filled in during setup, since the
    // binding stores them when it is created. The key "storageButton" ends up under
    // "tutorialref.storageButton".
    binding.references = {{"storageButton", storage.ref()}};
  });
  (void)b;
  EXPECT_EQ(ui->GetValue<GameObject*>("tutorialref.storageButton"), &storage);
}

TEST_F(ComponentsTest, PropertyBindingsSetTheirTargets) {
  Engine::Current().Step(0.016f);
  auto& active = Bind<Comp::ActiveBinding>("p.active", [](auto& b) {
    GameObject::Create("Zero", &b.gameObject());
    GameObject::Create("One", &b.gameObject());
    // Picks the second child as the target, so hiding it must leave the first child and the
    // binding's own object alone.
    b.child = 1;
  });
  ui->SetValue("p.active", Value(false));
  EXPECT_FALSE(active.gameObject().child(1)->activeSelf());
  EXPECT_TRUE(active.gameObject().child(0)->activeSelf());

  auto& pos = Bind<Comp::AnchoredPositionBinding>("p.pos");
  ui->SetValue("p.pos", Value(Vector2(3, 4)));
  EXPECT_EQ(pos.gameObject().GetComponent<RectTransform>()->anchoredPosition(), Vector2(3, 4));

  auto& size = Bind<Comp::RectTransformSizeBinding>("p.size");
  ui->SetValue("p.size", Value(Vector2(30, 40)));
  EXPECT_EQ(size.gameObject().GetComponent<RectTransform>()->sizeDelta(), Vector2(30, 40));

  auto& aspect = Bind<Comp::AspectRatioBinding, AspectRatioFitter>("p.aspect");
  // A whole number is accepted where the target takes a float.
  ui->SetValue("p.aspect", Value(2));
  EXPECT_FLOAT_EQ(aspect.gameObject().GetComponent<AspectRatioFitter>()->aspectRatio(), 2.0f);

  auto& interactive = Bind<Comp::ButtonInteractiveBinding, Button>("p.interactive");
  ui->SetValue("p.interactive", Value(false));
  EXPECT_FALSE(interactive.gameObject().GetComponent<Button>()->interactable);

  auto& color = Bind<Comp::ImageColorBinding, Image>("p.color");
  ui->SetValue("p.color", Value(Color(1, 0, 0, 0.5f)));
  EXPECT_EQ(color.gameObject().GetComponent<Image>()->color, Color(1, 0, 0, 0.5f));
  ui->SetValue("p.color", Value("red"));  // only colours are colours
  // A text is not parsed as a colour; the image gets the default with all four channels at zero,
  // replacing the half-transparent red set before.
  EXPECT_EQ(color.gameObject().GetComponent<Image>()->color, Color(0, 0, 0, 0));

  auto grey = std::make_shared<Material>("greyscale");
  auto& material = Bind<Comp::ImageMaterialBinding, Image>("p.material");
  ui->SetValue("p.material", Value(grey));
  // Compares pointers: the image must hold the very material that was set, not a copy.
  EXPECT_EQ(material.gameObject().GetComponent<Image>()->material, grey);

  auto& particles = Bind<Comp::ParticleActiveBinding, ParticleSystem>("p.particles");
  ui->SetValue("p.particles", Value(true));
  EXPECT_TRUE(particles.gameObject().GetComponent<ParticleSystem>()->isPlaying());
  ui->SetValue("p.particles", Value(false));
  EXPECT_FALSE(particles.gameObject().GetComponent<ParticleSystem>()->isPlaying());

  auto& progress = Bind<Comp::ProgressBinding, Image>("p.progress");
  ui->SetValue("p.progress", Value(0.25f));
  EXPECT_FLOAT_EQ(progress.gameObject().GetComponent<Image>()->fillAmount(), 0.25f);

  auto& scale = Bind<Comp::ScaleBinding>("p.scale");
  ui->SetValue("p.scale", Value(Vector3(2, 3, 4)));
  EXPECT_EQ(scale.transform().localScale(), Vector3(2, 3, 4));

  auto& textColor = Bind<Comp::TextColorBinding, Text>("p.textColor");
  ui->SetValue("p.textColor", Value(Color::black()));
  EXPECT_EQ(textColor.gameObject().GetComponent<Text>()->color, Color::black());

  // The placeholder occurs twice and both places are filled, so 3 becomes "<b>3</b> x3".
  auto& rich = Bind<Comp::RichTextBinding, RichText>("p.rich", [](auto& b) { b.format = "<b>{0}</b> x{0}"; });
  ui->SetValue("p.rich", Value(3));
  EXPECT_EQ(rich.gameObject().GetComponent<RichText>()->text, "<b>3</b> x3");

  auto& toggle = Bind<Comp::ToggleBinding, Toggle>("p.toggle");
  ui->SetValue("p.toggle", Value(true));
  EXPECT_TRUE(toggle.gameObject().GetComponent<Toggle>()->isOn());

  // A state shows its objects and hides the others'; an empty or unknown one changes nothing.
  auto& on = GameObject::Create("On", root);
  auto& off = GameObject::Create("Off", root);
  Bind<Comp::StateBinding>("p.state", [&](auto& b) {
    b.states = {{"on", {on.ref()}, {off.ref()}, false}, {"off", {off.ref()}, {on.ref()}, false}};
  });
  ui->SetValue("p.state", Value("on"));
  EXPECT_TRUE(on.activeSelf());
  EXPECT_FALSE(off.activeSelf());
  ui->SetValue("p.state", Value("off"));
  EXPECT_FALSE(on.activeSelf());
  EXPECT_TRUE(off.activeSelf());
  // Both rounds start from the "off" state left by the step above, so any change to either object
  // would show.
  for (const char* unchanged : {"", "sideways"}) {
    ui->SetValue("p.state", Value(unchanged));
    EXPECT_FALSE(on.activeSelf()) << unchanged;
    EXPECT_TRUE(off.activeSelf()) << unchanged;
  }
}

}  // namespace
}  // namespace BindingTest
