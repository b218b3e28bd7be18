#!/usr/bin/env python3
"""Writes the level scene, content/generated/scenes/Level.json: the hand-written
content/scenes/LevelBase.json with the level complete screen and the gift window (the root object
"RewardCanvas") and then the shop's canvas (tools/gen_shop.py) added. Their item pictures are the
shop's own pictures, one per item and named exactly like it, so the shop and the screens show the same
skin. Also writes generated/scenes/LevelMultiplier.json: the level scene with the level complete screen
with multiplier in place of the level complete screen, its pictures those of the items that unlock by
level; and generated/scenes/LevelItemProgress.json: the level scene with the item progress screen in its
place. tools/gen_content.py runs it after tools/gen_shop.py."""
import copy

from content_files import write_scene
from gen_shop import (ADVERT_LOCKS, DEFAULTS, LEVEL_LOCKS, OWNED, STORES, button, image, obj,
                      picture_of, rect, shop_canvas, stretch, text)

PRIZE_ITEMS = [item for _, _, fields, pages in STORES if fields.get("unsellable") for page in pages for item in page]
SIZE = 560  # canvas units of the item picture on the screen
GOLD, DARK = "#FFD23C", "#16203A"


def recoloured(o, color):
    """The picture as a flat silhouette of one colour."""
    o = copy.deepcopy(o)
    for c in o.get("components", []):
        if c.get("type") == "Image":
            c["color"] = color
    o["children"] = [recoloured(k, color) for k in o.get("children", [])]
    if not o["children"]:
        del o["children"]
    return o


def item_picture(item):
    # Small enough that the tallest art stays inside the disc behind it.
    picture = obj("Picture", [rect((220, 220))], picture_of(item), scale=[SIZE / 220 * 0.62] * 2 + [1])
    finished = obj("ItemImage", [rect((SIZE, SIZE))], [picture])
    outline = obj("ImageOutline", [rect((SIZE, SIZE))], [recoloured(picture, DARK + "CC")])
    # The fill rises behind the silhouette from the bottom.
    fill = obj("FillImage", [rect((SIZE, SIZE)), image(GOLD, "Circle", fillMethod="Vertical", fillOrigin="Bottom",
                                                       fillAmount=0)])
    return obj(item, [rect((SIZE, SIZE)), {"type": "WinFSItem"}], [fill, outline, finished])


def item_progress(items=PRIZE_ITEMS):
    rays = [obj("Rays%d" % (i + 1), [rect((SIZE * 1.7, SIZE * 1.7)), image(color, "Star")])
            for i, color in enumerate(("#FFE89A55", "#FFF3C455"))]
    backdrop = obj("Disc", [rect((SIZE, SIZE)), image("#FFFFFF22", "Circle")])
    perc = obj("PercTF", [rect((400, 110), (0, -SIZE / 2 - 60)),
                          text("0%", 88, GOLD, outline=True, outlineColor="#00000099", outlineWidth=4)])
    return obj("ItemProgress", [rect((SIZE, SIZE), (0, 260)), {"type": "ItemProgress"}],
               rays + [backdrop] + [item_picture(i) for i in items] + [perc])


def screen_parts(subtitle):
    """What both level complete screens show: the title and a subtitle above the picture, the win's
    diamonds (or the unlocked message) below it, the use button and the give-up link."""
    title = obj("Title", [rect((1000, 150), (0, 760)),
                          text("LEVEL COMPLETE!", 92, GOLD, outline=True, outlineColor="#00000099", outlineWidth=5)])
    subtitle = obj("Subtitle", [rect((1000, 80), (0, 660)), text(subtitle, 48, "#FFFFFFCC")])
    diamonds = obj("DiamondsFS", [rect((520, 130), (0, -270))], [
        obj("Gem", [rect((110, 110), (-110, 0)), image("#5CE1FF", "Icon", icon="Gem")]),
        obj("FSDiamondsTF", [rect((300, 120), (70, 0)),
                             text("+0", 84, "#FFFFFF", alignment="MiddleLeft", outline=True, outlineColor="#00000099",
                                  outlineWidth=4)])])
    complete = obj("OnCompleteObject", [rect((1000, 120), (0, -270)),
                                        text("NEW SKIN UNLOCKED!", 70, "#7CFF6B", outline=True,
                                             outlineColor="#00000099", outlineWidth=4)])
    # The advert icon draws its play mark in white on its own colour, a darker shade of the button.
    use = button("UseBtn", (620, 170), (0, -520), "#5FD34E", [
        obj("Advert", [rect((90, 90), (-200, 0)), image("#2E7D24", "Icon", icon="Advert")]),
        obj("Label", [rect((440, 120), (50, 0)), text("GET IT", 70, "#FFFFFF")])])
    lose = obj("LoseItBtn", [rect((500, 110), (0, -720)), image("#00000000", touches=True), {"type": "Button"}], [
        obj("Label", [rect((500, 100)), text("No, thanks", 52, "#FFFFFFAA", bold=False)])])
    return title, subtitle, diamonds, complete, use, lose


def level_complete_screen():
    title, subtitle, diamonds, complete, use, lose = screen_parts("NEW SKIN PROGRESS")
    nxt = button("NextBtn", (620, 170), (0, -560), "#2F8CFF", [
        obj("Label", [rect((560, 120)), text("NEXT", 76, "#FFFFFF")])])
    return obj("LevelCompleteScreen", [stretch(), image("#0B1E3DE6", touches=True), {"type": "LevelCompleteScreen"}],
               [title, subtitle, item_progress(), diamonds, complete, use, nxt, lose])


def advert_button(parent, name, pos, gem=True):
    """An advert button whose only text is the amount it would give (+60, +30%), in each look; `parent`
    is the path of the object it sits in."""
    def look(look_name, face, ink, screen):
        return obj(look_name, [stretch(), image(face, "RoundedRectangle", cornerRadius=40)], [
            # The advert icon draws its play mark in white on its own colour, a darker shade of the face.
            obj("Advert", [rect((90, 90), (-190, 0)), image(screen, "Icon", icon="Advert")])] + ([
            obj("Gem", [rect((80, 80), (190, 0)), image("#7FE7FF", "Icon", icon="Gem")])] if gem else []) + [
            obj("AmountTF", [rect((260, 120), (0, 0)), text("+0", 76, ink)])])
    path = parent + name + "/"
    return obj(name, [rect((620, 170), pos), image("#00000000", touches=True), {"type": "Button"},
                      {"type": "ButtonStated", "normalState": path + "Normal", "pressedState": path + "Pressed",
                       "disabledState": path + "Disabled"}],
               [look("Normal", "#F2A531", "#FFFFFF", "#A8661A"), look("Pressed", "#C77F14", "#FFFFFFCC", "#7A4A10"),
                look("Disabled", "#5B6B99", "#FFFFFF88", "#3A4670")])


def multiplier_button():
    return advert_button("RewardCanvas/LevelCompleteScreen2/", "MoneyMultiplierBtn", (0, -520))


def level_complete_screen2():
    """The level complete screen with multiplier: the next skin that unlocks by level fills by the levels
    won; below it the win's diamonds, the multiplier offer and a smaller next button."""
    title, subtitle, diamonds, complete, use, lose = screen_parts("NEXT SKIN")
    nxt = button("NextBtn", (420, 120), (0, -720), "#2F8CFF99", [
        obj("Label", [rect((380, 100)), text("NEXT", 60, "#FFFFFF")])])
    # Shown when the skin is taken: a burst of light behind the picture.
    effects = obj("UseItemEffects", [stretch()], [
        obj("Burst", [rect((1000, 1000), (0, 260)), image("#FFF3C488", "Star")])])
    coins = obj("FlyMoneyCont", [stretch()], [
        obj("Coin%d" % (i + 1), [rect((90, 90)), image("#5CE1FF", "Icon", icon="Gem")]) for i in range(8)])
    # The advert multiplies one win's diamonds: at most three wins' more.
    screen = {"type": "LevelCompleteScreen2", "moneyMultipliers": "2, 3, 4", "moneyMultipliersChangeDelay": 2,
              "nextBtnShowDelay": 1.5}
    level_items = sorted(LEVEL_LOCKS, key=LEVEL_LOCKS.get)
    return obj("LevelCompleteScreen2", [stretch(), image("#0B1E3DE6", touches=True), screen],
               [title, subtitle, effects, item_progress(level_items), diamonds, complete, use, multiplier_button(), nxt,
                lose, coins])


WIN_FS = "RewardCanvas/WinFS/"


def no_thanks(pos):
    return obj("NoThanksBtn", [rect((500, 110), pos), image("#00000000", touches=True), {"type": "Button"}], [
        obj("Label", [rect((500, 100)), text("No, thanks", 52, "#FFFFFFAA", bold=False)])])


def win_fs_screen():
    """The item progress screen. Its first phase shows the win's diamonds and offers to multiply them;
    the second fills the item and offers to double the progress, then to take the item. The coins fly
    from either phase's diamonds to the counter of the heads-up display."""
    def title(s, y):
        return obj("Title", [rect((1000, 150), (0, y)),
                             text(s, 92, GOLD, outline=True, outlineColor="#00000099", outlineWidth=5)])
    won = obj("DiamondsFS", [rect((600, 260), (0, 260))], [
        obj("Gem", [rect((200, 200), (-130, 0)), image("#5CE1FF", "Icon", icon="Gem")]),
        obj("FSDiamondsTF", [rect((360, 200), (120, 0)),
                             text("+0", 130, "#FFFFFF", alignment="MiddleLeft", outline=True,
                                  outlineColor="#00000099", outlineWidth=5)])])
    fs1 = obj("FSCont1", [stretch()], [title("LEVEL COMPLETE!", 700), won,
                                       advert_button(WIN_FS + "FSCont1/", "MoneyMultiplierBtn", (0, -300)),
                                       no_thanks((0, -520))])
    # In the second phase the diamonds line tells the progress won.
    progress = obj("DiamondsFS", [rect((600, 110), (0, -215))], [
        obj("FSDiamondsTF", [rect((600, 110)), text("+0%", 80, "#FFFFFF", outline=True, outlineColor="#00000099",
                                                   outlineWidth=4)])])
    complete = obj("OnCompleteObject", [rect((1000, 120), (0, -85)),
                                        text("NEW SKIN UNLOCKED!", 70, "#7CFF6B", outline=True,
                                             outlineColor="#00000099", outlineWidth=4)])
    use = button("UseBtn", (620, 170), (0, -420), "#5FD34E", [
        obj("RewardIcon", [rect((90, 90), (-200, 0)), image("#2E7D24", "Icon", icon="Advert")]),
        obj("Label", [rect((440, 120), (50, 0)), text("GET IT", 70, "#FFFFFF")])])
    fs2 = obj("FSCont2", [stretch()], [title("NEW SKIN", 760), item_progress(), progress, complete,
                                       advert_button(WIN_FS + "FSCont2/", "X2Btn", (0, -420), gem=False), use,
                                       no_thanks((0, -620))])
    coins = obj("FlyMoneyCont", [stretch()], [
        obj("Coin%d" % (i + 1), [rect((90, 90)), image("#5CE1FF", "Icon", icon="Gem")]) for i in range(7)])
    return obj("WinFS", [stretch(), image("#0B1E3DE6", touches=True), {"type": "WinFS", "useDiamondsFS": True}],
               [fs1, fs2, coins])


# The gift window gives the skins a player sees in the level (hero, enemy, hat) that may still be locked;
# the prizes of the reward screens stay theirs.
GIFT_ITEMS = [item for _, _, fields, pages in STORES if not fields.get("unsellable") for page in pages for item in page
              if item.rstrip("0123456789") in ("item", "enemy", "hat") and item not in DEFAULTS + OWNED
              and item not in ADVERT_LOCKS]
FREE_GIFTS = ["item3", "item4"]
GIFT_RED, GIFT_DARK_RED, RIBBON = "#E23B4E", "#A8243A", "#FFD23C"
WINDOW = "RewardCanvas/GiftWindow/"


def gift_box(name, opened):
    """The box front on, its lid shut or thrown open above it, the ribbon crossing both."""
    lid_pos, lid_rot = ((-40, 170), -18) if opened else ((0, 95), 0)
    body = [obj("Body", [rect((380, 300), (0, -60)), image(GIFT_RED, "RoundedRectangle", cornerRadius=30)]),
            obj("Shade", [rect((380, 40), (0, -190)), image(GIFT_DARK_RED, "RoundedRectangle", cornerRadius=20)]),
            obj("RibbonV", [rect((70, 300), (0, -60)), image(RIBBON)])]
    lid = obj("Lid", [rect((430, 100), lid_pos)], [
        obj("LidFace", [stretch(), image(GIFT_DARK_RED if opened else GIFT_RED, "RoundedRectangle", cornerRadius=24)]),
        obj("RibbonV", [rect((70, 100)), image(RIBBON)]),
        obj("BowL", [rect((110, 80), (-60, 80)), image(RIBBON, "Circle")], rotation=[0, 0, 25]),
        obj("BowR", [rect((110, 80), (60, 80)), image(RIBBON, "Circle")], rotation=[0, 0, -25]),
        obj("Knot", [rect((60, 60), (0, 62)), image("#F2A531", "Circle")])], rotation=[0, 0, lid_rot])
    glow = [obj("Glow", [rect((620, 620), (0, 40)), image("#FFF3C466", "Star")])] if opened else []
    # The closed box takes touches: tapping it opens the gift.
    components = [rect((460, 460)), image("#00000000", touches=not opened)]
    return obj(name, components, glow + body + [lid])


def stated_button(name, size, pos, color, label, icon=None):
    """A button with normal, pressed and disabled looks, each a face with the label. The icon is dark:
    the advert icon draws its play mark in white."""
    def look(look_name, face, text_color, icon_color):
        children = [obj("Label", [rect((size[0] - 40, size[1] - 40), (40 if icon else 0, 0)), text(label, 64, text_color)])]
        if icon:
            children.insert(0, obj("Icon", [rect((90, 90), (-size[0] / 2 + 90, 0)), image(icon_color, "Icon", icon=icon)]))
        return obj(look_name, [stretch(), image(face, "RoundedRectangle", cornerRadius=40)], children)
    path = WINDOW + name + "/"
    return obj(name, [rect(size, pos), image("#00000000", touches=True), {"type": "Button"},
                      {"type": "ButtonStated", "normalState": path + "Normal", "pressedState": path + "Pressed",
                       "disabledState": path + "Disabled"}],
               [look("Normal", color, "#FFFFFF", DARK), look("Pressed", "#C77F14", "#FFFFFFCC", DARK + "CC"),
                look("Disabled", "#5B6B99", "#FFFFFF88", DARK + "88")])


def gift_window():
    title = obj("Title", [rect((1000, 150), (0, 700)),
                          text("A GIFT FOR YOU!", 92, GOLD, outline=True, outlineColor="#00000099", outlineWidth=5)])
    diamonds = obj("GiftRewardDiamonds", [rect((520, 300), (0, 20))], [
        obj("Gem", [rect((220, 220), (0, 60)), image("#5CE1FF", "Icon", icon="Gem")]),
        obj("NumTF", [rect((500, 130), (0, -120)),
                      text("100", 110, "#FFFFFF", outline=True, outlineColor="#00000099", outlineWidth=5)])])
    items = obj("GiftRewardItems", [rect((500, 500), (0, 20))], [
        obj(item, [rect((220, 220))], picture_of(item), scale=[2, 2, 1]) for item in GIFT_ITEMS])
    gift = obj("Gift", [rect((700, 700), (0, 180))],
               [gift_box("OpenedGift", True), gift_box("ClosedGift", False), diamonds, items])
    get = stated_button("GetGiftBtn", (620, 170), (0, -420), "#F2A531", "OPEN", icon="Advert")
    free = button("GetGiftBtnFree", (620, 170), (0, -420), "#5FD34E", [
        obj("Label", [rect((590, 120)), text("OPEN FOR FREE", 56, "#FFFFFF")])])
    no = obj("NoThanksBtn", [rect((500, 110), (0, -620)), image("#00000000", touches=True), {"type": "Button"}], [
        obj("Label", [rect((500, 100)), text("No, thanks", 52, "#FFFFFFAA", bold=False)])])
    pick = button("PickUpBtn", (620, 170), (0, -420), "#2F8CFF", [
        obj("Label", [rect((560, 120)), text("PICK UP", 76, "#FFFFFF")])])
    coins = obj("FlyMoneyCont", [stretch()], [
        obj("Coin%d" % (i + 1), [rect((90, 90)), image("#5CE1FF", "Icon", icon="Gem")]) for i in range(7)])
    # A paid gift costs an advert: at most about three wins' diamonds, a skin now and then.
    window = {"type": "GiftWindow", "freeGiftsItems": ", ".join(FREE_GIFTS), "itemGiftProbability": 25,
              "giftMoneyRange": {"min": 60, "max": 121}, "notThanksBtnApearDelay": 3}
    return obj("GiftWindow", [stretch(), image("#0B1E3DE6", touches=True), window],
               [title, gift, get, free, no, pick, coins])


def reward_canvas():
    return obj("RewardCanvas", [{"type": "Canvas", "sortingOrder": 8, "referenceResolution": [1080, 1920],
                                 "matchWidthOrHeight": 0.5}], [level_complete_screen(), gift_window()], layer="UI")


def write_scenes():
    # The level scene: the hand-written one with the reward canvas and, last, the shop's canvas.
    write_scene("gen_reward_screens.py", "Level", "LevelBase", objects=[reward_canvas(), shop_canvas()])
    for name, screen in (("LevelMultiplier", level_complete_screen2()), ("LevelItemProgress", win_fs_screen())):
        write_scene("gen_reward_screens.py", name, "Level", replace={"RewardCanvas/LevelCompleteScreen": screen})


def main():
    write_scenes()


if __name__ == "__main__":
    main()
