/*
 * Keeps a registry of notice windows by identifier and plays each one's pop-up animation. awake()
 * enters a window in two parallel lists and hides it; ShowInformByID(), which characters reach
 * through CharacterLinks, looks the identifier up and calls show().
 */
#include "game/ui/inform_window.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "game/characters/character.h"
#include "game/characters/character_links.h"
#include <algorithm>

namespace tb {

ENG_COMPONENT(InformWindow, 0);

void InformWindow::reflect(eng::ComponentReflector& r) {
    r.field("activationID", &InformWindow::activationID);
}

void InformWindow::awake() {
    // Each window installs the same static function, so repeating this changes nothing.
    CharacterLinks::get().showInform = &ShowInformByID;
    if (activationID.empty()) return;
    // A duplicate returns before the window is hidden, so only registered windows are switched off
    // here.
    if (std::find(currentInformIDs().begin(), currentInformIDs().end(), activationID) != currentInformIDs().end())
        return;
    currentInformWindows().emplace_back(this);
    currentInformIDs().push_back(activationID);
    object()->setActive(false);
}

void InformWindow::onDestroy() {
    for (size_t i = 0; i < currentInformWindows().size(); ++i)
        if (currentInformWindows()[i].get() == this) {
            // The same index is erased from both lists; otherwise identifiers would point at the
            // wrong windows.
            currentInformWindows().erase(currentInformWindows().begin() + std::ptrdiff_t(i));
            currentInformIDs().erase(currentInformIDs().begin() + std::ptrdiff_t(i));
            return;
        }
}

void InformWindow::ShowInformByID(const std::string& activationID) {
    for (size_t i = 0; i < currentInformIDs().size(); ++i)
        if (currentInformIDs()[i] == activationID) {
            if (InformWindow* w = currentInformWindows()[i].get()) w->show();
            return;
        }
}

void InformWindow::show() {
    if (isShowing) return;
    isShowing = true;
    object()->setActive(true);
    eng::Transform& t = transform();
    // At a scale of 1 the window starts 2.5 wide and 0.1 high, settles within 0.5 s, rests 1 s and
    // squashes to 1.8 by 0.1 in 0.25 s: 1.75 s in all.
    const eng::Vec3 s = t.localScale();
    t.setLocalScale(eng::Vec3(2.5f * s.x, 0.1f * s.y, s.z));
    eng::TweenService& tw = eng::tweens();
    eng::Ref<InformWindow> self(this);
    tw.sequence()
        .append(tw.scaleX(t, s.x, 0.4f).setEase(eng::Ease::OutBack))
        .join(tw.scaleY(t, s.y, 0.5f).setEase(eng::Ease::OutBack))
        .appendInterval(1)
        .append(tw.scale(t, eng::Vec3(1.8f * s.x, 0.1f * s.y, s.z), 0.25f).setEase(eng::Ease::InBack))
        .setTarget(object())
        .setUpdate(eng::TweenUpdate::Real)
        .onComplete([self, s] {
            if (InformWindow* w = self.get()) {
                w->transform().setLocalScale(s);
                w->object()->setActive(false);
            }
        });
}

} // namespace tb
