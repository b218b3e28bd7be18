#!/usr/bin/env python3
"""Writes the shop: the fighters' skin templates in content/generated/templates/Avatars.json, and its
screen and catalogue (the level scene's root object "ShopCanvas", which tools/gen_reward_screens.py
puts in the scene with shop_canvas()); checks that the settings object's two avatar lists point at
the templates.

Each item's picture is drawn from what it is: a skin's picture from its avatar file (skin, clothes,
shoes and the parts worn on the head and body, in their colours), a hat's from its shape below, a
backdrop's and a floating item's from the tables below. Edit the tables and run this script again.
"""
import json
import math
import os

from content_files import CONTENT, compact, find, marker, out_path

# Hero skins "item<k>" and enemy skins "enemy<k>", in avatar index order (k - 1).
HERO_AVATARS = ["hero_default", "hero_cowboy", "hero_ninja", "hero_punk", "hero_king", "hero_astronaut",
                "hero_chef", "hero_firefighter", "hero_farmer", "hero_samurai", "hero_clown", "hero_diver"]
ENEMY_AVATARS = ["enemy_default", "enemy_pirate", "enemy_viking", "enemy_robot", "enemy_zombie",
                 "enemy_luchador"]

# Slot settings by item name: lock level, adverts to open (such a slot is owned but unusable until
# they are watched).
LEVEL_LOCKS = {"item5": 5, "item9": 10, "enemy4": 15, "hat5": 20, "bgitem7": 25}
ADVERT_LOCKS = {"item6": 3, "enemy6": 2, "hat6": 3, "floatitem5": 2}
DEFAULTS = ["hat1", "bgitem1", "floatitem1"]
# Diamonds: the random unlock's price ladder (the last price repeats), and what the diamonds-for-an-
# advert button pays: worth about two and a half wins, so playing stays the way to earn.
UNLOCK_PRICES = [150, 200, 250, 250, 300]
ADVERT_DIAMONDS = 100
# Owned from the start but not in use: until the player picks a skin, the fighters keep the look
# their level gives them (a skin bought first is put on at once).
OWNED = ["item1", "enemy1"]

# Pages: tab label, store name, store fields, sub-pages of item names (six slots a sub-page).
STORES = [
    ("HEROES", "HeroStore", {"storeGroup": 0},
     [["item%d" % k for k in range(1, 7)], ["item%d" % k for k in range(7, 10)]]),
    ("ENEMIES", "EnemyStore", {}, [["enemy%d" % k for k in range(1, 7)]]),
    ("HATS", "HatStore", {}, [["hat%d" % k for k in range(1, 7)]]),
    ("SCENES", "BackgroundStore", {},
     [["bgitem%d" % k for k in range(1, 7)], ["bgitem%d" % k for k in range(7, 10)]]),
    ("FLOATS", "FloatStore", {}, [["floatitem%d" % k for k in range(1, 7)]]),
    # Won on the reward screens only; shares the hero's one skin in use with the hero page.
    ("PRIZES", "PrizeStore", {"unsellable": True, "storeGroup": 0}, [["item10", "item11", "item12"]]),
]

PICTURE = 220  # canvas units of an item picture


def color_of(material):
    with open(find("materials/" + material + ".json")) as f:
        return json.load(f)["color"]


def rect(size, pos=(0, 0), anchor=None):
    r = {"type": "RectTransform", "sizeDelta": [round(size[0], 1), round(size[1], 1)],
         "anchoredPosition": [round(pos[0], 1), round(pos[1], 1)]}
    if anchor:
        r["anchorMin"], r["anchorMax"] = anchor[0], anchor[1]
    return r


def stretch(offset_min=(0, 0), offset_max=(0, 0), anchor=([0, 0], [1, 1])):
    return {"type": "RectTransform", "anchorMin": anchor[0], "anchorMax": anchor[1],
            "offsetMin": list(offset_min), "offsetMax": list(offset_max)}


def image(color, shape="Rectangle", touches=False, **extra):
    d = {"type": "Image", "shape": shape, "color": color, "takesTouches": touches}
    d.update(extra)
    return d


def text(s, size, color="#FFFFFF", bold=True, **extra):
    d = {"type": "Text", "text": s, "fontSize": size, "color": color}
    if bold:
        d["font"] = "DejaVuSans-Bold"
    d.update(extra)
    return d


def shape(name, color, size, pos=(0, 0), kind="Circle", rot=0):
    o = {"name": name, "components": [rect(size, pos), image(color, kind)]}
    if rot:
        o["rotation"] = [0, 0, rot]
    return o


def obj(name, components, children=(), **extra):
    o = {"name": name}
    o.update(extra)
    o["components"] = components
    if children:
        o["children"] = list(children)
    return o


# ------------------------------------------------------------------------------------------------
# Pictures

# Where a bone's origin sits in the picture, and how many picture units a metre of avatar is.
BONES = {"Head": (0, 36), "Neck": (0, 8), "Chest": (0, -30), "Spine": (0, -40), "Hips": (0, -62)}
HEAD_Y, HEAD_SIZE, SCALE = 50, 96, 300
FEET_Y = -112  # the bottom of the drawn shoes
MESH_SHAPES = {"Sphere": "Circle", "Cube": "Rectangle", "Capsule": "RoundedRectangle"}


def figure_picture(avatar_name):
    """A front view of the avatar: back parts, legs, body, arms, head, then what is worn in front."""
    with open(find("avatars/" + avatar_name + ".json")) as f:
        a = json.load(f)
    m = a["materials"]
    skin, top, bottom, shoes, eyes = (color_of(m[k]) for k in ("skin", "top", "bottom", "shoes", "eyes"))
    arms = skin if a.get("sleeves") == "None" else top
    legs = skin if a.get("trousers") == "Shorts" else bottom

    def part_shape(p):
        bx, by = BONES.get(p["bone"], (0, 0))
        x, y, _ = p["position"]
        sx, sy, _ = p["scale"]
        w, h = max(sx * SCALE, 6), max(sy * SCALE, 6)
        cx, cy = bx + x * SCALE, by + y * SCALE
        rot = p.get("rotation", [0, 0, 0])[2]
        # The drawn body is shorter than the figure's: a long part (a cape) would hang below the
        # feet, so it is shortened from its lower end until its lowest corner is at them.
        turn = math.radians(rot)
        below = FEET_Y - (cy - h / 2 * math.cos(turn) - w / 2 * abs(math.sin(turn)))
        if below > 0:
            cut = min(below / math.cos(turn), h - 6)
            h -= cut
            cx, cy = cx - cut / 2 * math.sin(turn), cy + cut / 2 * math.cos(turn)
        return shape(p["name"], color_of(p["material"]), (w, h), (cx, cy), MESH_SHAPES.get(p["mesh"], "Circle"), rot)

    parts = a.get("parts", [])
    back = [part_shape(p) for p in parts if p["position"][2] < -0.1]
    front = [part_shape(p) for p in parts if p["position"][2] >= -0.1]
    body = [
        shape("LegL", legs, (34, 46), (-20, -84), "RoundedRectangle"),
        shape("LegR", legs, (34, 46), (20, -84), "RoundedRectangle"),
        shape("ShoeL", shoes, (40, 16), (-22, -104), "RoundedRectangle"),
        shape("ShoeR", shoes, (40, 16), (22, -104), "RoundedRectangle"),
        shape("ArmL", arms, (26, 78), (-58, -28), "RoundedRectangle", -8),
        shape("ArmR", arms, (26, 78), (58, -28), "RoundedRectangle", 8),
        shape("HandL", skin, (24, 24), (-63, -68)),
        shape("HandR", skin, (24, 24), (63, -68)),
        shape("Body", top, (92, 92), (0, -32), "RoundedRectangle"),
        shape("Head", skin, (HEAD_SIZE, HEAD_SIZE), (0, HEAD_Y)),
        shape("EyeL", eyes, (12, 14), (-16, 52)),
        shape("EyeR", eyes, (12, 14), (16, 52)),
    ]
    return back + body + front


def hat_picture(kind):
    gold, steel, horn = "#F2C230", "#9AA3AD", "#EFE8D0"
    if kind == "crown":
        return [shape("P1", gold, (46, 46), (-48, 18), "Diamond"), shape("P2", gold, (50, 56), (0, 26), "Diamond"),
                shape("P3", gold, (46, 46), (48, 18), "Diamond"), shape("Band", gold, (150, 70), (0, -20), "Rectangle"),
                shape("Jewel", "#E0312B", (30, 30), (0, -20)), shape("JewelL", "#2F7DE1", (18, 18), (-46, -20)),
                shape("JewelR", "#39E639", (18, 18), (46, -20))]
    if kind == "viking":
        return [shape("HornL", horn, (30, 90), (-78, 30), "RoundedRectangle", 35),
                shape("HornR", horn, (30, 90), (78, 30), "RoundedRectangle", -35),
                shape("Dome", steel, (150, 130), (0, 0)), shape("Rim", "#6E7781", (170, 34), (0, -46), "RoundedRectangle"),
                shape("Ridge", "#6E7781", (18, 110), (0, 10), "RoundedRectangle")]
    if kind == "tophat":
        return [shape("Crown", "#1B1B1B", (110, 130), (0, 20), "Rectangle"),
                shape("Band", "#E0312B", (110, 24), (0, -24), "Rectangle"),
                shape("Brim", "#1B1B1B", (180, 24), (0, -48), "RoundedRectangle")]
    if kind == "cowboy":
        return [shape("Crown", "#7A4A21", (110, 90), (0, 10), "RoundedRectangle"),
                shape("Dent", "#5E3818", (16, 60), (0, 22), "RoundedRectangle"),
                shape("Band", "#3B2410", (112, 18), (0, -26), "Rectangle"),
                shape("Brim", "#7A4A21", (200, 40), (0, -42))]
    if kind == "wizard":
        return [shape("Cone", "#7D3CC8", (110, 190), (0, 20), "Diamond"),
                shape("Star", "#F7D21C", (46, 46), (4, 14), "Star"),
                shape("Brim", "#5A2A96", (190, 40), (0, -56))]
    if kind == "propeller":
        return [shape("Dome", "#E0312B", (140, 110), (0, -4)), shape("Stripe", "#FFFFFF", (30, 108), (0, -4), "Rectangle"),
                shape("Brim", "#2F7DE1", (170, 26), (12, -50), "RoundedRectangle"),
                shape("Stem", "#55585E", (10, 34), (0, 62), "Rectangle"),
                shape("BladeL", "#F7D21C", (80, 16), (-38, 80), "RoundedRectangle", 10),
                shape("BladeR", "#2F7DE1", (80, 16), (38, 80), "RoundedRectangle", 10),
                shape("Hub", "#E0312B", (18, 18), (0, 78))]
    raise ValueError(kind)


HATS = ["crown", "viking", "tophat", "cowboy", "wizard", "propeller"]


def backdrop_picture(sky, ground, extras):
    return [shape("Sky", sky, (200, 200), (0, 0), "RoundedRectangle"),
            shape("Ground", ground, (200, 70), (0, -65), "Rectangle")] + extras


BACKDROPS = [
    backdrop_picture("#7EC8F2", "#5FB24A", [shape("Sun", "#FFE14D", (50, 50), (55, 55)),
                                            shape("Hill", "#4C9A3F", (120, 80), (-40, -30))]),
    backdrop_picture("#F6A45A", "#E8C572", [shape("Sun", "#FFF2A8", (60, 60), (-40, 40)),
                                            shape("Cactus", "#3F8F3A", (22, 80), (50, -20), "RoundedRectangle"),
                                            shape("CactusArm", "#3F8F3A", (50, 16), (40, -10), "RoundedRectangle")]),
    backdrop_picture("#1B2550", "#2C3A2C", [shape("Moon", "#F2F0D8", (50, 50), (45, 50)),
                                            shape("S1", "#FFFFFF", (14, 14), (-60, 60), "Star"),
                                            shape("S2", "#FFFFFF", (12, 12), (-20, 30), "Star"),
                                            shape("S3", "#FFFFFF", (10, 10), (10, 70), "Star")]),
    backdrop_picture("#BFE3F7", "#FFFFFF", [shape("SnowBody", "#F4F7FA", (60, 60), (-30, -30)),
                                            shape("SnowHead", "#F4F7FA", (40, 40), (-30, 14)),
                                            shape("Nose", "#E07B1F", (12, 8), (-22, 14), "Diamond"),
                                            shape("Peak", "#E6EEF5", (110, 110), (50, -10), "Diamond")]),
    backdrop_picture("#8FE0F5", "#F0D9A0", [shape("Sea", "#2F8FD8", (200, 30), (0, -30), "Rectangle"),
                                            shape("Sun", "#FFE14D", (46, 46), (-50, 55)),
                                            shape("Palm", "#7A4A21", (14, 70), (55, -30), "RoundedRectangle", -10),
                                            shape("Leaves", "#3F8F3A", (60, 24), (60, 6), "Circle")]),
    backdrop_picture("#5A1C1C", "#2A2424", [shape("Volcano", "#4A3A3A", (150, 150), (0, -40), "Diamond"),
                                            shape("Lava", "#FF6A1F", (40, 40), (0, 30), "Diamond"),
                                            shape("Glow", "#FFB02E", (24, 24), (0, 50))]),
    backdrop_picture("#6C4BA8", "#303046", [shape("B1", "#22223A", (40, 110), (-60, -10), "Rectangle"),
                                            shape("B2", "#2C2C48", (50, 150), (-10, 5), "Rectangle"),
                                            shape("B3", "#22223A", (40, 90), (45, -20), "Rectangle"),
                                            shape("W1", "#FFE14D", (10, 12), (-10, 30), "Rectangle"),
                                            shape("W2", "#FFE14D", (10, 12), (-60, 10), "Rectangle")]),
    backdrop_picture("#A8DCA0", "#3F7A34", [shape("T1", "#2F6A2A", (70, 110), (-50, 0), "Diamond"),
                                            shape("T2", "#25591F", (80, 130), (20, 10), "Diamond"),
                                            shape("T3", "#2F6A2A", (60, 90), (70, -10), "Diamond")]),
    backdrop_picture("#0B0B1E", "#0B0B1E", [shape("Planet", "#E08A3C", (80, 80), (10, 10)),
                                            shape("Ring", "#F2D7A0", (150, 150), (10, 10), "Ring"),
                                            shape("S1", "#FFFFFF", (14, 14), (-70, 65), "Star"),
                                            shape("S2", "#FFFFFF", (12, 12), (70, -60), "Star")]),
]

FLOATS = [
    [shape("String", "#DDDDDD", (4, 80), (0, -60), "Rectangle"), shape("Knot", "#C81E2A", (16, 16), (0, -22), "Diamond"),
     shape("Balloon", "#E0312B", (110, 130), (0, 40)), shape("Shine", "#FF8A8A", (20, 30), (-25, 60))],
    [shape("C1", "#FFFFFF", (90, 70), (-40, -10)), shape("C2", "#FFFFFF", (100, 90), (10, 15)),
     shape("C3", "#FFFFFF", (80, 60), (50, -15)), shape("Base", "#FFFFFF", (160, 40), (5, -25), "RoundedRectangle")],
    [shape("Star", "#F7D21C", (160, 160), (0, 0), "Star"), shape("Inner", "#FFE97A", (70, 70), (0, 0), "Star")],
    [shape("L", "#FF4FA3", (90, 90), (-30, 20)), shape("R", "#FF4FA3", (90, 90), (30, 20)),
     shape("Tip", "#FF4FA3", (120, 120), (0, -20), "Diamond")],
    [shape("Bubble", "#7FE7FF", (140, 140), (0, 0), "Ring"), shape("Shine", "#FFFFFF", (24, 24), (-30, 35)),
     shape("Small", "#7FE7FF", (40, 40), (60, -60), "Ring")],
    [shape("Tail", "#555555", (4, 90), (20, -70), "Rectangle", 15), shape("Kite", "#2F7DE1", (110, 150), (0, 20), "Diamond"),
     shape("Cross", "#F7D21C", (110, 6), (0, 20), "Rectangle"), shape("Bow", "#E0312B", (20, 14), (30, -80), "Diamond")],
]


def picture_of(item):
    if item.startswith("item"):
        return figure_picture(HERO_AVATARS[int(item[4:]) - 1])
    if item.startswith("enemy"):
        return figure_picture(ENEMY_AVATARS[int(item[5:]) - 1])
    if item.startswith("hat"):
        return hat_picture(HATS[int(item[3:]) - 1])
    if "bgitem" in item:
        return BACKDROPS[int(item[6:]) - 1]
    return FLOATS[int(item[9:]) - 1]


# ------------------------------------------------------------------------------------------------
# Screen

CARD, OWNED_CARD, IN_USE, LOCKED = "#2B3A67", "#3E5391", "#5FD34E", "#1A2340"
# The screen, in canvas units: 1920 high on 16:9, 2119 on a 19.5:9 phone (978 wide). The title and
# the tabs hang from the top, the unlock buttons stand above the advert banner at the bottom (6 % of
# the screen's height), and the pages fill the height between them, their tiles in the middle; the
# sub-page arrows sit between the two rows of tiles.
TABS_BOTTOM, BUTTONS_Y, BUTTON_H = 315, 250, 190
PAGES_TOP, PAGES_BOTTOM = TABS_BOTTOM + 15, BUTTONS_Y + BUTTON_H / 2 + 15
PAGES_CENTER_Y = (PAGES_BOTTOM - PAGES_TOP) / 2  # from the screen's centre
SLOT = (300, 460)  # portrait tiles: two rows of them fill a tall phone
ROW_Y = (SLOT[1] + 150) / 2
GRID = [(x, y) for y in (ROW_Y, -ROW_Y) for x in (-320, 0, 320)]
# A page of three: one tile above two.
GRID_OF_THREE = [(0, ROW_Y), (-160, -ROW_Y), (160, -ROW_Y)]
BADGE_Y = -SLOT[1] / 2 + 62  # a lock badge near the tile's foot
BOTTOM = ([0.5, 0], [0.5, 0])  # anchors at the middle of the bottom edge


def slot(item, pos):
    fields = {"type": "Slot", "itemName": item}
    if item in LEVEL_LOCKS:
        fields["lockLevel"] = LEVEL_LOCKS[item]
    if item in ADVERT_LOCKS:
        fields["lockedOnInit"] = False
        fields["numRewardsToOpen"] = ADVERT_LOCKS[item]
    if item in OWNED:
        fields["lockedOnInit"] = False
    children = [
        obj("Unlocked", [stretch(), image(OWNED_CARD, "RoundedRectangle", cornerRadius=36)]),
        obj("Select", [stretch(), image(IN_USE, "RoundedRectangle", cornerRadius=36)],
            [obj("Inner", [stretch((12, 12), (-12, -12)), image(OWNED_CARD, "RoundedRectangle", cornerRadius=28)]),
             obj("Tick", [rect((64, 64), (-18, -18), ([1, 1], [1, 1])), image(IN_USE, "Circle")],
                 [obj("Mark", [stretch(), text("\u2713", 44)])])]),
        # Sized so that the tallest art (the king's crown) and the widest (a backdrop, a hat's brim)
        # stay inside the tile, clear of its badge.
        obj("ItemImage", [rect((PICTURE, PICTURE), (0, 18))], picture_of(item), scale=[1.1, 1.1, 1]),
        obj("Locked", [stretch(), image(LOCKED, "RoundedRectangle", cornerRadius=36)],
            [obj("Lock", [rect((110, 110), (0, 30)), image("#5B6B99", "Icon", icon="Lock")])]),
    ]
    if item in ADVERT_LOCKS:
        children.append(obj("UnlockByRewardsBtn", [rect((200, 64), (0, BADGE_Y)), image("#F2A531", "RoundedRectangle",
                                                                                     cornerRadius=30)],
                            [obj("Icon", [rect((50, 50), (-60, 0)), image("#B0711A", "Icon", icon="Advert")]),
                             obj("InfoTF", [rect((110, 60), (25, 0)), text("0/%d" % ADVERT_LOCKS[item], 40)])]))
    if item in LEVEL_LOCKS:
        children.append(obj("LockByLevel", [rect((190, 64), (0, BADGE_Y)), image("#F2C230", "RoundedRectangle",
                                                                              cornerRadius=30)],
                            [obj("LevelTF", [stretch(), text("LVL%d" % LEVEL_LOCKS[item], 40, "#3A2A00")])]))
    return obj("Slot_" + item, [rect(SLOT, pos), image(CARD, "RoundedRectangle", True, cornerRadius=36),
                                {"type": "Button", "transition": "None"}, fields], children)


def store(name, fields, pages):
    subs = [obj("SubStore%d" % (i + 1), [stretch()],
                [slot(it, (GRID_OF_THREE if len(items) == 3 else GRID)[j]) for j, it in enumerate(items)])
            for i, items in enumerate(pages)]
    comp = {"type": "Store"}
    comp.update(fields)
    # An unsellable page has no unlock buttons; in their place it says where its items come from.
    if fields.get("unsellable"):
        subs.append(obj("HowToWin", [rect((900, BUTTON_H), (0, BUTTONS_Y - PAGES_BOTTOM), BOTTOM),
                                     text("WIN THESE AFTER LEVELS", 46, "#AFC0EE")]))
    return obj(name, [stretch(), comp], subs)


TABS_WIDTH = 940  # fits the narrowest canvas, 978 units wide on a 19.5:9 phone


def tab(label, store_name, i, n):
    width = TABS_WIDTH / n
    x = -TABS_WIDTH / 2 + width * (i + 0.5)
    return obj("Tab" + store_name, [rect((width - 10, 110), (x, 0)), image("#00000000", "Rectangle", True),
                                    {"type": "Button", "transition": "None"},
                                    {"type": "StoreSelectBtn", "store": "ShopCanvas/Shop/MainCont/Pages/" + store_name}],
               [obj("Normal", [stretch(), image("#2B3A67", "RoundedRectangle", cornerRadius=24)],
                    [obj("Label", [stretch(), text(label, 28, "#AFC0EE")])]),
                obj("Selected", [stretch(), image("#F2C230", "RoundedRectangle", cornerRadius=24)],
                    [obj("Label", [stretch(), text(label, 30, "#3A2A00")])])])


def button(name, size, pos, color, children, active=True, anchor=None):
    o = obj(name, [rect(size, pos, anchor), image(color, "RoundedRectangle", True, cornerRadius=40),
                   {"type": "Button"}], children)
    if not active:
        o["active"] = False
    return o


def top_offset(names):
    """On a tall phone the top row moves down, clear of a notch, as the heads-up display's does."""
    return {"type": "MobileTopOffsetUI", "offsetObjectChildsNames": names}


def shop_canvas():
    tabs = [tab(label, name, i, len(STORES)) for i, (label, name, _, _) in enumerate(STORES)]
    pages = [store(name, fields, subs) for _, name, fields, subs in STORES]
    ui = obj("UI", [stretch(), top_offset("CloseBtn")], [
        button("UnlockByMoneyBtn", (460, BUTTON_H), (-250, BUTTONS_Y), "#4CB944", [
            obj("Label", [rect((420, 70), (0, 40)), text("UNLOCK RANDOM", 38)]),
            obj("Gem", [rect((60, 60), (-50, -36)), image("#7FE7FF", "Icon", icon="Gem")]),
            obj("PriceTF", [rect((160, 70), (40, -36)), text(str(UNLOCK_PRICES[0]), 52)]),
            obj("Inactive", [stretch(), image("#1A2340C0", "RoundedRectangle", cornerRadius=40)]),
        ], anchor=BOTTOM),
        button("UnlockByRewardedAd", (460, BUTTON_H), (250, BUTTONS_Y), "#8E4FD6", [
            obj("Icon", [rect((80, 80), (-140, 0)), image("#5B2C99", "Icon", icon="Advert")]),
            obj("Label", [rect((300, 70), (40, 36)), text("FREE GEMS", 38)]),
            obj("Amount", [rect((300, 70), (40, -36)), text("+%d" % ADVERT_DIAMONDS, 50, "#7FE7FF")]),
        ], anchor=BOTTOM),
        button("WatchAdsToUnlockBtn", (620, BUTTON_H), (0, BUTTONS_Y), "#F2A531", [
            obj("Icon", [rect((80, 80), (-230, 0)), image("#B0711A", "Icon", icon="Advert")]),
            obj("Label", [rect((480, 100), (40, 0)), text("WATCH TO UNLOCK", 42)]),
        ], anchor=BOTTOM),
        button("SubstorePrevBtn", (120, 120), (-400, PAGES_CENTER_Y), "#2B3A67",
               [obj("Arrow", [rect((64, 64), (-4, 0)), image("#FFFFFF", "Icon", icon="Play")], rotation=[0, 0, 180])]),
        button("SubstoreNextBtn", (120, 120), (400, PAGES_CENTER_Y), "#2B3A67",
               [obj("Arrow", [rect((64, 64), (4, 0)), image("#FFFFFF", "Icon", icon="Play")])]),
        obj("CloseBtn", [rect((120, 120), (90, -110), ([0, 1], [0, 1])), image("#E0312B", "Circle", True),
                         {"type": "Button"}], [obj("X", [stretch(), text("\u2715", 60)])]),
    ])
    money = obj("Money", [rect((300, 100), (-180, -110), ([1, 1], [1, 1])),
                          image("#00000055", "RoundedRectangle", cornerRadius=50), {"type": "MoneyUI"}],
                [obj("Gem", [rect((70, 70), (-100, 0)), image("#7FE7FF", "Icon", icon="Gem")]),
                 obj("CoinsTF", [rect((190, 90), (40, 0)), text("0", 56)])])
    main = obj("MainCont", [stretch(), top_offset("Title,Money,Tabs")], [
        obj("Title", [rect((300, 120), (0, -110), ([0.5, 1], [0.5, 1])), text("SHOP", 86, outline=True)]),
        money,
        obj("Tabs", [rect((TABS_WIDTH, 110), (0, -TABS_BOTTOM + 55), ([0.5, 1], [0.5, 1]))], tabs),
        obj("Pages", [stretch((-500, PAGES_BOTTOM), (500, -PAGES_TOP), ([0.5, 0], [0.5, 1]))], pages),
        ui,
    ])
    # The particles, and a star that bursts where the item opens (particles draw below the interface).
    effect = obj("UnlockEffect", [rect((320, 320)), image("#FFE14D", "Star"), {"type": "CanvasGroup", "blocksTouches": False},
                                  {"type": "ParticleSystem", "duration": 0.6, "looping": False, "playOnAwake": False,
                                   "startLifetime": {"min": 0.3, "max": 0.6}, "startSpeed": {"min": 2, "max": 5},
                                   "startSize": {"min": 0.2, "max": 0.4}, "startColor": "#FFE14D",
                                   "startColor2": "#FFFFFF", "bursts": [{"time": 0, "count": 30}],
                                   "shape": "Sphere", "radius": 0.2, "particleShape": "Star"}])
    shop = obj("Shop", [stretch(), image("#1E2A4A", "Rectangle", True),
                        {"type": "Shop", "defaultUnlockedItems": DEFAULTS, "unlockPrices": UNLOCK_PRICES,
                         "numAddRewardAdMoney": ADVERT_DIAMONDS,
                         "primaryStore": "ShopCanvas/Shop/MainCont/Pages/HeroStore"}],
               [main, effect])
    return obj("ShopCanvas", [{"type": "Canvas", "sortingOrder": 10, "referenceResolution": [1080, 1920],
                               "matchWidthOrHeight": 0.5}], [shop], layer="UI")


# ------------------------------------------------------------------------------------------------
# Writing

def write_avatar_templates():
    templates = []
    for i, a in enumerate(HERO_AVATARS):
        templates.append({"name": "HeroAvatar%d" % (i + 1),
                          "components": [{"type": "Animator", "controller": "Hero", "avatar": a}]})
    for i, a in enumerate(ENEMY_AVATARS):
        templates.append({"name": "EnemyAvatar%d" % (i + 1),
                          "components": [{"type": "Animator", "controller": "Enemy", "avatar": a}]})
    with open(out_path("templates/Avatars.json"), "w") as f:
        f.write('{\n  ' + compact(marker("gen_shop.py"))[1:-1] + ',\n  "templates": [\n')
        f.write(",\n".join("    " + compact(t) for t in templates))
        f.write("\n  ]\n}\n")


def check_settings_lists():
    """The settings object of the level scene, written by hand, names every skin template written here."""
    with open(os.path.join(CONTENT, "scenes", "LevelBase.json")) as f:
        scene = json.load(f)
    settings = next(c for o in scene["objects"] for c in o.get("components", []) if c["type"] == "GameSettings")
    for key, lst in (("heroAvatarsTemplates", ["@HeroAvatar%d" % (i + 1) for i in range(len(HERO_AVATARS))]),
                     ("enemiesAvatarsTemplates", ["@EnemyAvatar%d" % (i + 1) for i in range(len(ENEMY_AVATARS))])):
        if settings.get(key) != lst:
            raise SystemExit("content/scenes/LevelBase.json: GameSettings.%s must be %s" % (key, compact(lst)))


def main():
    write_avatar_templates()
    check_settings_lists()


if __name__ == "__main__":
    main()
