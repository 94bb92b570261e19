/*
 * Holds the behaviour of the menu widgets: tabs, switch, snapping scroll view, counting label and
 * some small helpers, along with conversions between canvas and world positions. Most widgets look
 * up their neighbours in Awake or Start, warn when a required component is missing, and tell
 * others of changes through events. Subscriptions are kept in members, because their handlers
 * capture the widget itself. Animations outlive the call that starts them, so their callbacks hold
 * references and check them each time.
 */
#include "game/presentation/menus/Widgets.h"

#include <cmath>

#include "framework/core/utils/CommonUtils.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/core/NumberText.h"
#include "platform/scene/Tween.h"

namespace TarvellGames::Sowmere {

using namespace Platform;
using namespace Platform::UI;

// ---- tabs ----

void UITab::Start() {
  if (auto* b = gameObject().GetComponent<Button>())
    click_ = b->onClick.Subscribe([this] { OnClick(); });
  else
    Console::LogWarning("UITab '" + id + "' has no button");
}

void UITab::OnClick() {
  if (OnClickEvent.hasListeners()) OnClickEvent.Invoke(*this);
}

// The active tab's button is made inactive, so a click can't select the same tab again. Unset
// background or text references are skipped.
void UITab::SetTab(bool active) {
  if (auto* b = gameObject().GetComponent<Button>()) b->interactable = !active;
  if (auto* bg = background.get()) bg->color = active ? activeBackgroundColor : deactiveBackgroundColor;
  if (auto* t = text.get()) t->color = active ? activeTextColor : deactiveTextColor;
}

// The event is a function-local static, so it is created on first use and shared by every tab bar
// in the program.
UITabNavigation::ShopTabChangedEvent& UITabNavigation::ShopTabChanged() {
  static ShopTabChangedEvent event;
  return event;
}

// Searches in the order the tabs were found. The result is also null when the entry exists but its
// tab is gone.
UITab* UITabNavigation::Find(const std::string& id) const {
  for (const auto& [key, tab] : tabDict)
    if (key == id) return tab.get();
  return nullptr;
}

void UITabNavigation::Awake() {
  for (auto* tab : gameObject().GetComponentsInChildren<UITab>(false)) {
    if (Find(tab->id)) {
      Console::LogWarning("UITabNavigation: a second tab '" + tab->id + "' is ignored");
      continue;
    }
    tabDict.emplace_back(tab->id, tab->ref<UITab>());
  }
  if (tabDict.empty()) return;
  // The first tab found is the default. Listeners that come later still learn of it, because
  // AddListener repeats the active id.
  SetActiveTab(tabDict.front().first);
  // Held here, so a destroyed tab bar is no longer called.
  for (const auto& [key, tab] : tabDict)
    if (auto* t = tab.get()) tabClicks_.push_back(t->OnClickEvent.Subscribe([this](UITab& clicked) { OnTabClicked(clicked); }));
  shopTabChanged_ = ShopTabChanged().AddScoped([this](const std::string& id) { OnTabChanged(id); });
}

// The id is stored before the event, so a listener that reads activeTabID sees the new one. The
// other tabs are left alone, which is why OnTabClicked deactivates them first.
void UITabNavigation::SetActiveTab(const std::string& tabId) {
  activeTabID = tabId;
  if (OnTabSelected.hasListeners()) OnTabSelected.Invoke(tabId);
  if (auto* tab = Find(tabId)) tab->SetTab(true);
}

void UITabNavigation::OnTabClicked(UITab& tab) {
  DeactiveAllTabs();
  SetActiveTab(tab.id);
}

// Changes only the look of the tabs: activeTabID stays as it is and OnTabSelected is not raised.
// With an unknown id all tabs end up inactive.
void UITabNavigation::OnTabChanged(const std::string& id) {
  DeactiveAllTabs();
  if (auto* tab = Find(id)) tab->SetTab(true);
}

void UITabNavigation::DeactiveAllTabs() {
  for (const auto& [key, tab] : tabDict)
    if (auto* t = tab.get()) t->SetTab(false);
}

Platform::Subscription UITabNavigation::AddListener(std::function<void(const std::string&)> listener) {
  auto held = OnTabSelected.Subscribe(std::move(listener));
  // Comes after subscribing so the new listener gets the current id at once. Listeners added
  // earlier are called again too, so they have to bear a repeated id.
  OnTabSelected.Invoke(activeTabID);
  return held;
}

// ---- switch ----

void SwitchButton::setIsChecked(bool value) {
  // An unchanged value raises no event, so a listener may set the same value again without
  // starting a loop.
  if (value == checkedStatus) return;
  checkedStatus = value;
  ChangedCheckedStatus();
}

void SwitchButton::Awake() {
  // If the setter has already turned the switch on, this is skipped and onToggle isn't raised
  // twice. A switch that starts off keeps the look it was laid out with.
  if (InitiallyChecked && !checkedStatus) {
    checkedStatus = true;
    ChangedCheckedStatus();
  }
  if (auto* b = gameObject().GetComponent<Button>())
    click_ = b->onClick.Subscribe([this] { OnClick(); });
  else
    Console::LogWarning("SwitchButton on '" + gameObject().name() + "' has no button");
}

void SwitchButton::OnClick() {
  checkedStatus = !checkedStatus;
  ChangedCheckedStatus();
}

void SwitchButton::ChangedCheckedStatus() {
  if (auto* h = handle.get())
    if (auto* rt = h->GetComponent<RectTransform>()) {
      const Vector2 p = rt->anchoredPosition();
      // Only x moves, to 46 when checked and to -2 when not; y keeps its laid-out value.
      rt->setAnchoredPosition({checkedStatus ? 46.0f : -2.0f, p.y});
    }
  if (auto* on = backgroundOn.get()) on->SetActive(checkedStatus);
  if (auto* off = backgroundOff.get()) off->SetActive(!checkedStatus);
  // Raised last, when handle and backgrounds already show the new state.
  if (onToggle.hasListeners()) onToggle.Invoke(checkedStatus);
}

// ---- scroll views ----

namespace {
// The engine's fixed physics time step.
constexpr float kFixedTimeStep = 0.02f;
// However the deceleration is set, the estimate stops after this many steps.
constexpr int kMaxDecelerationSteps = 10000;
}  // namespace

// The position becomes the snap target even without content, and later drags return to it.
void ScrollRectSnapBack::SetContentPosition(const Vector2& position) {
  snapPosition = position;
  if (auto* c = content.get()) c->setAnchoredPosition(position);
}

void ScrollRectSnapBack::OnBeginDrag(PointerEventData& data) {
  // A snap cut short by this drag may have left the type at Unrestricted.
  movementType = MovementType::Elastic;
  ScrollRect::OnBeginDrag(data);
  // Stops the tween that OnEndDrag started on this same object; otherwise it would pull the
  // content away from the finger.
  if (auto* c = content.get()) Tweens::Kill(c->gameObject());
}

// Estimates how long the content keeps gliding by replaying the slowdown in fixed steps. With
// speed 8 and rate 0.5 it goes 8, 4, 2, 1: three steps, so 0.06 seconds. The cap limits the result
// to about 200 seconds.
float ScrollRectSnapBack::GetDecelerationTime() const {
  Vector2 v = velocity();
  float seconds = 0.0f;
  // v shrinks only for a rate between 0 and 2; the step cap ends the loop for
  // any other rate (and for velocities too large to shrink in floats).
  for (int i = 0; i < kMaxDecelerationSteps && v.magnitude() > 1.1f; ++i) {
    seconds += kFixedTimeStep;
    v = v - v * decelerationRate;
  }
  return seconds;
}

void ScrollRectSnapBack::OnEndDrag(PointerEventData& data) {
  ScrollRect::OnEndDrag(data);
  auto* c = content.get();
  if (!c) return;
  // Lets the glide run out before the snap begins.
  const float delay = GetDecelerationTime();
  // A copy, so a snap position set later doesn't redirect a snap already under way.
  const Vector2 target = snapPosition;
  // Filled only in OnStart, because the content still moves during the delay. The pointer is
  // shared since two callbacks need the same value.
  auto start = std::make_shared<Vector2>();
  Ref<RectTransform> rt = c->ref<RectTransform>();
  Ref<ScrollRectSnapBack> self = ref<ScrollRectSnapBack>();
  Tweens::Value(&c->gameObject(), 0.0f, 1.0f, 0.8f,
                [rt, start, target](float t) {
                  // Moves in a straight line: from x 100 to 20, t = 0.5 gives 60.
                  if (auto* r = rt.get())
                    r->setAnchoredPosition({start->x + (target.x - start->x) * t, start->y + (target.y - start->y) * t});
                })
      .SetEase(Ease::OutQuad)
      .SetDelay(delay)
      .OnStart([self, rt, start] {
        if (auto* r = rt.get()) *start = r->anchoredPosition();
        if (auto* s = self.get()) {
          // Leftover speed and the elastic pull would work against the tween, so both are off
          // until OnComplete restores the elastic type.
          s->StopMovement();
          s->movementType = MovementType::Unrestricted;
        }
      })
      .OnComplete([self] {
        if (auto* s = self.get()) s->movementType = MovementType::Elastic;
      });
}

// Here and in the two methods below the base class runs first, so listeners see the scroll view
// after it has handled the event.
void ScrollRectWithEvents::OnBeginDrag(PointerEventData& data) {
  ScrollRect::OnBeginDrag(data);
  if (OnBeginDragEvent.hasListeners()) OnBeginDragEvent.Invoke();
}

void ScrollRectWithEvents::OnDrag(PointerEventData& data) {
  ScrollRect::OnDrag(data);
  if (OnDragEvent.hasListeners()) OnDragEvent.Invoke();
}

void ScrollRectWithEvents::OnEndDrag(PointerEventData& data) {
  ScrollRect::OnEndDrag(data);
  if (OnEndDragEvent.hasListeners()) OnEndDragEvent.Invoke();
}

// ---- animated counter ----

namespace {
// The number a label shows; a label that holds none counts from 0.
int32_t ShownInt(const Text& text) {
  int32_t value = 0;
  return NumberText::ParseInt32(text.text, value) == NumberText::ParseResult::Ok ? value : 0;
}
}  // namespace

void AnimatedText::Start() {
  if (auto* t = gameObject().GetComponent<Text>()) animatedText = t->ref<Text>();
}

void AnimatedText::SetInt(int32_t value) {
  // Stored before the text check and before the new tween, because counts still running compare
  // themselves with it.
  targetValue = value;
  auto* text = animatedText.get();
  if (!text) {
    Console::LogWarning("AnimatedText on '" + gameObject().name() + "' has no text");
    return;
  }
  // Starts from the number on show, so a count that replaces another goes on from where the label
  // stands.
  const int32_t start = ShownInt(*text);
  Ref<AnimatedText> self = ref<AnimatedText>();
  Tweens::Value(&gameObject(), static_cast<float>(start), static_cast<float>(value), animDuration,
                [self, value](float v) {
                  auto* me = self.get();
                  auto* label = me ? me->animatedText.get() : nullptr;
                  if (!label) return;
                  // Suppose the label shows 50, an older count heads for 100 and the new target is
                  // 20. The older one stops writing, since 100 lies above 50 but 20 doesn't, while
                  // the new one goes on down. Once the label equals the target, no count writes.
                  const int32_t cur = ShownInt(*label);
                  // An older count stops writing once it would move away from a newer target.
                  if ((value >= cur && me->targetValue > cur) || (value <= cur && me->targetValue < cur))
                    label->text = std::to_string(static_cast<int64_t>(std::trunc(v)));
                })
      .SetEase(Ease::InOutQuad);
}

// ---- progress, animation, drag threshold ----

void SpriteProgress::Awake() { maxScale = transform().localScale().x; }

void SpriteProgress::SetValue(float newValue) {
  const Vector3 s = transform().localScale();
  // The scale found in Awake counts as a full bar. With a full scale of 2, a value of 0.25 gives
  // 0.5 and a value of 1.5 is held at 2.
  transform().setLocalScale({Mathf::Clamp(maxScale * newValue, 0.0f, maxScale), s.y, s.z});
}

void PauseAnimation::Start() {
  auto* animator = gameObject().GetComponent<Animator>();
  if (!animator) {
    Console::LogWarning("PauseAnimation on '" + gameObject().name() + "' has no animator");
    return;
  }
  // Jumps almost to the end of the animation; the zero speed that follows holds it on that frame.
  animator->Play("Daily-Challenges", 0, 0.99f);
  animator->speed = 0.0f;
}

void PixelDragThresholdFix::Awake() {
  auto* events = gameObject().GetComponent<EventSystem>();
  if (!events) {
    Console::LogWarning("PixelDragThresholdFix on '" + gameObject().name() + "' has no event system");
    return;
  }
  // A screen that reports no density is taken to have the platform's default one.
  const float dpi = Device::dpi() > 0.0f ? Device::dpi() : Device::kDefaultDpi;
  // Keeps the drag distance similar on denser screens: with a reference of 100 dpi and 5 pixels,
  // 300 dpi gives a scale of 3 and a threshold of 15. A reference of zero or less leaves the
  // distance unscaled.
  const float scale = referenceDPI > 0 ? dpi / static_cast<float>(referenceDPI) : 1.0f;
  events->pixelDragThreshold = Mathf::RoundToInt(referencePixelDrag * scale);
}

// ---- canvas conversions ----

namespace {
Vector2 CanvasSize(Canvas& canvas) { return RectTransform::Of(canvas.gameObject()).rect().size(); }
}  // namespace

Vector2 CanvasExtensions::WorldToCanvas(Canvas& canvas, const Vector3& worldPosition, Camera* camera) {
  if (!camera) camera = Camera::main();
  if (!camera) {
    Console::LogError("WorldToCanvas: there is no camera");
    return {};
  }
  const Vector3 viewport = camera->WorldToViewportPoint(worldPosition);
  const Vector2 size = CanvasSize(canvas);
  // Viewport coordinates run from 0 to 1 from a corner, while the result counts from the canvas
  // centre. On a canvas 1000 wide, 0.75 becomes 750 - 500 = 250.
  return {viewport.x * size.x - size.x * 0.5f, viewport.y * size.y - size.y * 0.5f};
}

Vector2 CanvasExtensions::CanvasToWorld(Canvas& canvas, const Vector2& canvasPosition, Camera* camera) {
  if (!camera) camera = Camera::main();
  if (!camera) {
    Console::LogError("CanvasToWorld: there is no camera");
    return {};
  }
  const Vector2 size = CanvasSize(canvas);
  // Both sizes are divisors below.
  if (size.x == 0.0f || size.y == 0.0f) {
    Console::LogError("CanvasToWorld: the canvas has no size");
    return {};
  }
  // Reverses WorldToCanvas: 250 on a width of 1000 gives 750 / 1000 = 0.75. The depth is fixed at
  // 0, and the world z is dropped from the result.
  const Vector3 viewport{(canvasPosition.x + size.x * 0.5f) / size.x, (canvasPosition.y + size.y * 0.5f) / size.y, 0.0f};
  const Vector3 world = camera->ViewportToWorldPoint(viewport);
  return {world.x, world.y};
}

}  // namespace TarvellGames::Sowmere

namespace AutoLetterBox {

bool AutoLetterBoxDeviceUtil::IsiPhoneX() { return TarvellGames::Framework::Core::TGDeviceInfo::IsPhoneX(); }

}  // namespace AutoLetterBox
