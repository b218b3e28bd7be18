#!/usr/bin/env python3
"""Writes content/generated/scenes/LevelTesters.json: the level scene with the testers' canvas added
(the A/B test panel and the level switcher); it extends the level scene, so testers play what players
play. Play it with `tossbrawl --scene LevelTesters`."""
from content_files import write_scene

OUTLINE = {"outline": True, "outlineColor": "#00000088", "outlineWidth": 3}


def rect(size, pos, anchor):
    return {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor, "pivot": anchor,
            "sizeDelta": size, "anchoredPosition": pos}


def label(text, size):
    return {"name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]},
        dict({"type": "Text", "text": text, "font": "DejaVuSans-Bold", "fontSize": size, "color": "#FFFFFF",
              "bestFit": True, "bestFitMinSize": 18}, **OUTLINE)]}


def button(name, text, size, pos, anchor, color):
    return {"name": name, "components": [
        rect(size, pos, anchor),
        {"type": "Image", "shape": "RoundedRectangle", "color": color, "cornerRadius": 24},
        {"type": "Button"}], "children": [label(text, 34)]}


def testers_canvas():
    left = [0, 0.5]
    panel = {"name": "ABTestDebug", "components": [
        rect([420, 250], [24, -380], [0, 1]),
        {"type": "Image", "shape": "RoundedRectangle", "color": "#000000AA", "cornerRadius": 24, "takesTouches": False},
        {"type": "ABTestDebug"}], "children": [
        {"name": "VersionNameTF", "components": [
            rect([390, 110], [15, -10], [0, 1]),
            {"type": "Text", "text": "ABTestID =", "font": "DejaVuSans", "fontSize": 30, "color": "#FFFFFF",
             "alignment": "UpperLeft"}]},
        button("ClearBtn", "CLEAR SAVES", [190, 90], [15, 15], [0, 0], "#B8403A"),
        button("ChangeTestBtn", "NEXT TEST", [190, 90], [-15, 15], [1, 0], "#3A6FB8")]}
    # The minus button goes forward and the plus button back: the labels say what they do.
    switcher = {"name": "LevelsChangeUI", "components": [rect([200, 230], [24, 0], left), {"type": "LevelsChangeUI"}],
                "children": [button("MinusLevelBtn", "NEXT >", [200, 100], [0, 0], [0, 1], "#2F8F2A"),
                             button("PlusLevelBtn", "< PREV", [200, 100], [0, 0], [0, 0], "#2F8F2A")]}
    return {"name": "TestersCanvas", "layer": "UI", "components": [
        {"type": "Canvas", "sortingOrder": 20, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}],
        "children": [panel, switcher]}


def main():
    write_scene("gen_testers_scene.py", "LevelTesters", "Level", objects=[testers_canvas()])


if __name__ == "__main__":
    main()
