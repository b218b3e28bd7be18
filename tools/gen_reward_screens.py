#!/usr/bin/env python3
"""Writes the level complete screen into content/scenes/Level.json (the root object "RewardCanvas",
replaced when present, placed before the shop canvas). Its item pictures are the shop's own pictures
of the items won on reward screens, one per item and named exactly like it, so the shop and the
screen show the same skin. Run after tools/gen_shop.py: python3 tools/gen_reward_screens.py"""
import copy
import os

from gen_shop import CONTENT, STORES, button, format_object, image, obj, picture_of, rect, stretch, text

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
    picture = obj("Picture", [rect((220, 220))], picture_of(item), scale=[SIZE / 220 * 0.8] * 2 + [1])
    finished = obj("ItemImage", [rect((SIZE, SIZE))], [picture])
    outline = obj("ImageOutline", [rect((SIZE, SIZE))], [recoloured(picture, DARK + "CC")])
    # The fill rises behind the silhouette from the bottom.
    fill = obj("FillImage", [rect((SIZE, SIZE)), image(GOLD, "Circle", fillMethod="Vertical", fillOrigin="Bottom",
                                                       fillAmount=0)])
    return obj(item, [rect((SIZE, SIZE)), {"type": "WinFSItem"}], [fill, outline, finished])


def item_progress():
    rays = [obj("Rays%d" % (i + 1), [rect((SIZE * 1.7, SIZE * 1.7)), image(color, "Star")])
            for i, color in enumerate(("#FFE89A55", "#FFF3C455"))]
    backdrop = obj("Disc", [rect((SIZE, SIZE)), image("#FFFFFF22", "Circle")])
    perc = obj("PercTF", [rect((400, 110), (0, -SIZE / 2 - 60)),
                          text("0%", 88, GOLD, outline=True, outlineColor="#00000099", outlineWidth=4)])
    return obj("ItemProgress", [rect((SIZE, SIZE), (0, 260)), {"type": "ItemProgress"}],
               rays + [backdrop] + [item_picture(i) for i in PRIZE_ITEMS] + [perc])


def level_complete_screen():
    title = obj("Title", [rect((1000, 150), (0, 760)),
                          text("LEVEL COMPLETE!", 92, GOLD, outline=True, outlineColor="#00000099", outlineWidth=5)])
    subtitle = obj("Subtitle", [rect((1000, 80), (0, 660)), text("NEW SKIN PROGRESS", 48, "#FFFFFFCC")])
    diamonds = obj("DiamondsFS", [rect((520, 130), (0, -270))], [
        obj("Gem", [rect((110, 110), (-110, 0)), image("#5CE1FF", "Icon", icon="Gem")]),
        obj("FSDiamondsTF", [rect((300, 120), (70, 0)),
                             text("+0", 84, "#FFFFFF", alignment="MiddleLeft", outline=True, outlineColor="#00000099",
                                  outlineWidth=4)])])
    complete = obj("OnCompleteObject", [rect((1000, 120), (0, -270)),
                                        text("NEW SKIN UNLOCKED!", 70, "#7CFF6B", outline=True,
                                             outlineColor="#00000099", outlineWidth=4)])
    use = button("UseBtn", (620, 170), (0, -520), "#5FD34E", [
        obj("Advert", [rect((90, 90), (-200, 0)), image("#FFFFFF", "Icon", icon="Advert")]),
        obj("Label", [rect((440, 120), (50, 0)), text("GET IT", 70, "#FFFFFF")])])
    lose = obj("LoseItBtn", [rect((500, 110), (0, -720)), image("#00000000", touches=True), {"type": "Button"}], [
        obj("Label", [rect((500, 100)), text("No, thanks", 52, "#FFFFFFAA", bold=False)])])
    nxt = button("NextBtn", (620, 170), (0, -560), "#2F8CFF", [
        obj("Label", [rect((560, 120)), text("NEXT", 76, "#FFFFFF")])])
    return obj("LevelCompleteScreen", [stretch(), image("#0B1E3DE6", touches=True), {"type": "LevelCompleteScreen"}],
               [title, subtitle, item_progress(), diamonds, complete, use, nxt, lose])


def reward_canvas():
    return obj("RewardCanvas", [{"type": "Canvas", "sortingOrder": 8, "referenceResolution": [1080, 1920],
                                 "matchWidthOrHeight": 0.5}], [level_complete_screen()], layer="UI")


def write_scene():
    path = os.path.join(CONTENT, "scenes", "Level.json")
    with open(path) as f:
        lines = f.read().split("\n")
    start = next((i for i, l in enumerate(lines) if l.startswith('    { "name": "RewardCanvas"')), None)
    if start is not None:
        end = next(i for i, l in enumerate(lines) if l.startswith('    { "name": "ShopCanvas"'))
        del lines[start:end]
    at = next(i for i, l in enumerate(lines) if l.startswith('    { "name": "ShopCanvas"'))
    lines[at:at] = (format_object(reward_canvas(), 4) + ",").split("\n")
    with open(path, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    write_scene()
