/*
 * Shows one reward item filling up to a percentage and celebrates when it is full. ItemProgress
 * gathers its WinFSItem children in awake(), and preInit() and init() pick one by name through
 * chooseItem(). init() then runs a tween that passes each value to showPerc(), which updates the
 * text and the fill together. At 100 it calls playCompletion(), and from then on update() turns
 * the rays.
 */
#include "game/ui/item_progress.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/scene_object_helper.h"
#include <algorithm>
#include <cmath>

namespace tb {

ENG_COMPONENT(WinFSItem, 0);
ENG_COMPONENT(ItemProgress, 0);

namespace {
eng::SceneObject* child(const eng::SceneObject* obj, const char* prefix) {
    return SceneObjectHelper::getChildByNamePrefix(obj, prefix);
}
void show(const eng::Ref<eng::SceneObject>& obj, bool on) {
    if (obj) obj->setActive(on);
}
} // namespace

void WinFSItem::init() {
    // setFillPerc() and setCompleted() call this as well, so they work even before awake() has
    // run. The flag keeps a later call from hiding the finished picture again.
    if (inited) return;
    inited = true;
    itemObj.reset(child(object(), "ItemImage"));
    outlineObj.reset(child(object(), "ImageOutline"));
    eng::SceneObject* fill = child(object(), "FillImage");
    fillObj.reset(fill ? fill->getComponent<eng::Image>() : nullptr);
    show(itemObj, false);
}

void WinFSItem::activate() { object()->setActive(true); }
void WinFSItem::deactivate() { object()->setActive(false); }

void WinFSItem::setFillPerc(float perc) {
    init();
    // Percent to the image's 0 to 1 range: 66 becomes 0.66.
    if (fillObj) fillObj->fillAmount = perc / 100;
}

void WinFSItem::setCompleted() {
    init();
    show(itemObj, true);
    show(outlineObj, false);
    if (fillObj) fillObj->object()->setActive(false);
}

void ItemProgress::awake() {
    raysObj1.reset(child(object(), "Rays1"));
    raysObj2.reset(child(object(), "Rays2"));
    eng::SceneObject* perc = child(object(), "PercTF");
    percTF.reset(perc ? perc->getComponent<eng::Text>() : nullptr);
    // The screen above may already be hidden: "active" here is the item's own switch.
    for (WinFSItem* item : object()->getComponentsInChildren<WinFSItem>(true)) {
        // An item switched off in the scene is not listed, so it can neither be chosen nor be
        // reported by hasPicture().
        if (!item->object()->activeSelf()) continue;
        item->init();
        item->deactivate();
        allItems.emplace_back(item);
    }
    show(raysObj1, false);
    show(raysObj2, false);
}

// Shows the first item of that name and hides the others. If none matches, all of them end up
// hidden and the result is false.
bool ItemProgress::chooseItem(const std::string& itemName) {
    activeItem.reset();
    for (const eng::Ref<WinFSItem>& item : allItems) {
        if (!item) continue;
        if (!activeItem && item->object()->name == itemName) {
            activeItem = item;
            item->activate();
        } else {
            item->deactivate();
        }
    }
    return bool(activeItem);
}

void ItemProgress::showPerc(float perc) {
    // Rounded down, so 99.9 still reads "99%" and "100%" appears only when the fill is really
    // complete.
    if (percTF) percTF->text = std::to_string(int(std::floor(perc))) + "%";
    if (activeItem) activeItem->setFillPerc(perc);
}

bool ItemProgress::hasPicture(const std::string& itemName) const {
    for (const eng::Ref<WinFSItem>& item : allItems)
        if (item && item->object()->name == itemName) return true;
    return false;
}

void ItemProgress::preInit(const std::string& itemName, float perc) {
    if (chooseItem(itemName)) showPerc(perc);
}

// A fill from 60 to 80 takes 1 s. From 60 to 130 the end is clamped to 100, the 2 s it would need
// are cut to 1.5 s, and the completion display follows.
void ItemProgress::init(const std::string& itemName, float wasPerc, float curPerc,
                        std::function<void()> onAnimEnd) {
    if (!chooseItem(itemName)) return;
    curPerc = std::clamp(curPerc, 0.0f, 100.0f);
    wasPerc = std::clamp(wasPerc, 0.0f, 100.0f);
    showPerc(wasPerc);
    // 20 points a second, between 0.7 s and 1.5 s.
    const float duration = std::min(1.5f, std::max(0.7f, (curPerc - wasPerc) * 0.05f));
    // The value, the end and the callback are members because the tween reads them long after this
    // call has returned.
    m_value = wasPerc;
    m_endPerc = curPerc;
    m_onAnimEnd = std::move(onAnimEnd);
    // The tween targets this object, so it stops with it and may hold `this`.
    eng::tweens()
        .to(
            object(), [this] { return m_value; },
            [this](float v) {
                m_value = v;
                showPerc(v);
            },
            curPerc, duration)
        .setEase(eng::Ease::InOutQuad)
        .setDelay(0.2f)
        .onComplete([this] {
            // The exact comparison works because clamping sets anything from 100 up to exactly
            // 100. The display starts before the callback, which therefore finds the finished
            // picture already showing.
            if (m_endPerc == 100) playCompletion();
            if (m_onAnimEnd) m_onAnimEnd();
        });
}

void ItemProgress::playCompletion() {
    // The rays also act as the switch for update(), which does nothing until they are on.
    show(raysObj1, true);
    show(raysObj2, true);
    if (percTF) percTF->object()->setActive(false);
    if (!activeItem) return;
    activeItem->setCompleted();
    eng::Transform& t = activeItem->object()->transform();
    const float pulse = t.localScale().x * 1.1f;
    eng::tweens().scale(t, pulse, 1.2f).setEase(eng::Ease::InOutQuad).setLoops(-1, eng::LoopType::Yoyo);
    // Rock between 10 degrees either side of the start angle, joined half-way through a swing from
    // the clockwise end: from the resting angle to the anticlockwise end first (the second half of
    // an in-out swing is an out swing), then back and forth for ever.
    const eng::Vec3 start = t.localEulerAngles();
    const eng::Vec3 clockwise = start + eng::Vec3(0, 0, -10);
    // The second swing is created when the first ends, by which time the item may be gone; hence
    // the reference and the test.
    eng::Ref<eng::SceneObject> item(activeItem->object());
    eng::tweens().rotateLocal(t, start + eng::Vec3(0, 0, 10), 0.35f).setEase(eng::Ease::OutQuad).onComplete([item, clockwise] {
        if (!item) return;
        eng::tweens()
            .rotateLocal(item->transform(), clockwise, 0.7f)
            .setEase(eng::Ease::InOutQuad)
            .setLoops(-1, eng::LoopType::Yoyo);
    });
}

void ItemProgress::update() {
    if (!raysObj1 || !raysObj1->activeSelf()) return;
    // Per frame, not per second: the rays turn with the frame rate.
    eng::Transform& r1 = raysObj1->transform();
    // The two rays turn in opposite directions at different speeds: at 60 frames a second, 6
    // degrees a second one way and 4.2 the other.
    r1.setLocalEulerAngles(r1.localEulerAngles() + eng::Vec3(0, 0, -0.1f));
    if (raysObj2) {
        eng::Transform& r2 = raysObj2->transform();
        r2.setLocalEulerAngles(r2.localEulerAngles() + eng::Vec3(0, 0, 0.07f));
    }
}

} // namespace tb
