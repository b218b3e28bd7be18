#!/usr/bin/env python3
"""Writes content/generated/templates/Levels.json, the shipped level layouts, and
content/generated/levels/LevelsConfig.json, their level data records (one per layout);
tools/gen_content.py runs it.

`tossbrawl balance --levels 1-30 --seeds 96` shows how the autoplayer fares on each layout (docs/balance.md
holds the last table): its win rate should fall gently from over nine in ten on the first levels to
between one in two and six in ten on level 30, no level under four in ten, neighbours within 15
points, and no level after the second ending in under 4 s on average. The strongest lever is an
enemy that catches (canCatchThrownObjects: each costs one win in ten to one in four, more in long
levels; catchReactTime and its distance soften it a little); then the level's throw strengths
(throwPowerMultiplierEnemies; giants throw with throwPowerMultiplier, the hero's), the giants' lives,
rock intervals and distance, super mode, and what else is in the way. Enemies that cannot catch still
throw what comes to rest at their feet.

A layout is one template tree (LevelObject at its root) holding the hero, the opponents, the
throwables and the obstacles of one level; the arena floor and its low walls are in the level scene. Content files cannot nest templates, so the fighter,
hero and throwable templates are stamped into each layout from their own files here; edit those
templates (or the level table below) and run this script again.
"""
import copy
import json
import math
import os

from content_files import CONTENT, marker, out_path

ROOT = os.path.join(CONTENT, "templates")


def load_templates(*files):
    out = {}
    for f in files:
        with open(os.path.join(ROOT, f)) as fh:
            for t in json.load(fh)["templates"]:
                out[t["name"]] = t
    return out


T = load_templates("Fighters.json", "Throwables.json", "Hero.json", "Trees.json", "Buildings.json",
                   "PowerUps.json")


def stamp(template, name, pos, yaw=0, fields=None, component=None, children=()):
    """A copy of `template` named `name` at `pos`; `fields` go into `component` (default: the first
    component whose type is not a collider or controller)."""
    obj = copy.deepcopy(T[template])
    obj["name"] = name
    obj["position"] = [round(v, 3) for v in pos]
    if yaw:
        obj["rotation"] = [0, yaw, 0]
    if fields:
        comps = obj.get("components", [])
        target = None
        for c in comps:
            if (component and c["type"] == component) or (not component and c["type"] not in (
                    "CharacterController", "BoxCollider", "SphereCollider", "CapsuleCollider",
                    "MeshCollider", "MeshRenderer", "Rigidbody")):
                target = c
                break
        if target is None:
            target = {"type": component}
            comps.append(target)
        target.update(fields)
    if children:
        obj.setdefault("children", []).extend(children)
    return obj


def hero(pos=(0, 0, -5), **fields):
    return stamp("Hero", "Hero", pos, 0, fields or None)


def enemy(name, pos, **fields):
    base = {"canBeThrownOnlyDead": True, "walkDistanceRange": 2.5, "idleTimeRange": {"min": 3, "max": 6},
            "catchReactTime": {"min": 0.5, "max": 1.0}}
    base.update(fields)
    return stamp("Enemy", name, pos, 180, base)


def bot(name, pos, **fields):
    o = stamp("Bot", name, pos, 180)
    for c in o["components"]:
        if c["type"] in ("Character", "Bot"):
            c["type"] = "Bot"
            c.update(fields)
    return o


def helmet():
    """A dormant throwable worn by an enemy: it drops and can be thrown once its wearer is down."""
    return {"name": "Helmet", "position": [0, 1.95, 0], "scale": [0.45, 0.3, 0.45],
            "components": [
                {"type": "MeshRenderer", "mesh": "Sphere", "material": "ball_gold"},
                {"type": "SphereCollider"},
                {"type": "Rigidbody", "mass": 1, "isKinematic": True},
                {"type": "InactiveThrowObject", "putOnScene": True, "giantDammage": 1}]}


def enemy_with_helmet(name, pos, **fields):
    o = enemy(name, pos, **fields)
    o["components"].append({"type": "CharacterKillOptions", "activateInactiveThrowObject": True,
                            "setAllBodiesSceneParent": False})
    o["children"].append(helmet())
    return o


def throwables(items):
    """`items`: (template, (x, z)) pairs, all put under the layout's "ThrowableObjects"."""
    kids = []
    count = {}
    for templ, (x, z) in items:
        count[templ] = count.get(templ, 0) + 1
        kids.append(stamp(templ, "%s%d" % (templ, count[templ]), (x, 0.4, z)))
    return {"name": "ThrowableObjects", "children": kids}


def pillar(name, x, z, sx=0.8, sz=0.8, h=1.6):
    return {"name": name, "position": [x, h / 2, z], "scale": [sx, h, sz],
            "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "wall_stone"},
                           {"type": "BoxCollider"}]}


def ring(n, radius, z0, start=0.0, spread=math.pi):
    pts = []
    for i in range(n):
        a = start + (spread * (i + 0.5) / n if n > 1 else spread / 2)
        pts.append((round(-math.cos(a) * radius, 2), round(z0 + math.sin(a) * radius * 0.6, 2)))
    return pts


def fence():
    """Invisible walls above the arena's low ones, so throws that miss stay in play."""
    walls = [("North", (0, 3, 8.2), (12.8, 6, 0.4)), ("South", (0, 3, -8.2), (12.8, 6, 0.4)),
             ("East", (6.2, 3, 0), (0.4, 6, 16)), ("West", (-6.2, 3, 0), (0.4, 6, 16))]
    return {"name": "Fence", "children": [
        {"name": "Fence" + n, "position": list(p), "scale": list(sc), "components": [{"type": "BoxCollider"}]}
        for n, p, sc in walls]}


def tree(name, x, z, yaw=0):
    return stamp("Tree", name, (x, 0, z), yaw)


def cannon_tower(level, name, pos, yaw=0, **fields):
    """A cannon tower; its cannonball template is found by its path inside the layout."""
    f = {"baseCannonball": "%s/%s/BuiltState/Cannonball" % (level, name)}
    f.update(fields)
    return stamp("CannonTower", name, pos, yaw, f, "TowerCannon")


def shield(name, x, z, yaw=0, **fields):
    return stamp("Shield", name, (x, 0, z), yaw, fields or None, "ShieldObject")


def rebase_refs(value, stamped, prefix):
    """References inside a stamped template ("Hero/AimEnd") made relative to the layout root."""
    if isinstance(value, str):
        return prefix + value if any(value.startswith(n + "/") for n in stamped) else value
    if isinstance(value, list):
        return [rebase_refs(v, stamped, prefix) for v in value]
    if isinstance(value, dict):
        return {k: rebase_refs(v, stamped, prefix) for k, v in value.items()}
    return value


def rebase_object(obj, stamped, prefix):
    obj["components"] = [rebase_refs(c, stamped, prefix) for c in obj.get("components", [])]
    for ch in obj.get("children", []):
        rebase_object(ch, stamped, prefix)


def giant(level, pos, config=None, **fields):
    """A giant facing the hero; its face, its own throwable (a rock kept under the layout, switched
    off at creation) and its tuning by level."""
    f = {"faceObject": "%s/Giant/Avatar/Hips/Spine/Chest/Neck/Head/Face" % level,
         "shootPosObject": "%s/Giant/ShootPos" % level}
    f.update(fields)
    o = stamp("Giant", "Giant", pos, 180, f, "GiantExtended")
    for c in o["components"]:
        if c["type"] == "GiantExtended":
            c["giantConfig"] = dict(c["giantConfig"], throwBaseObject="%s/GiantRock" % level, **(config or {}))
    return o


def giant_rock(pos):
    return stamp("GiantRock", "GiantRock", pos)


# Plenty to throw: every hit on a giant uses its object up.
GIANT_THROWABLES = [("Crate", (-2, -3)), ("Crate", (2, -3)), ("Ball", (0, -2.5)), ("Barrel", (-4, -2)),
                    ("Ball", (4, -2)), ("Crate", (-1, -6)), ("Ball", (1, -6)), ("Barrel", (-3, -5)),
                    ("Crate", (3, -5))]


def layout(name, comp, children):
    c = {"type": "LevelObject", "throwPowerMultiplier": 1, "throwPowerMultiplierEnemies": 1.6, "useRolls": False}
    c.update(comp)
    stamped = {ch["name"] for ch in children if ch["name"] in ("Hero", "SuperModeUI")}
    for ch in children:
        rebase_object(ch, stamped, name + "/")
    return {"name": name, "components": [c],
            "children": [fence()] + children}


def super_mode():
    """The super-mode meter, its time-out bar and the effect around the hero."""
    return stamp("SuperModeUI", "SuperModeUI", (0, 0, 0))


def figures(points):
    """Grow figures wearing the hero's skin: touched, the hero grows a size step."""
    return [stamp("GrowFigure", "GrowFigure%d" % (i + 1), (x, 0, z), 180) for i, (x, z) in enumerate(points)]


def column(name, x, z):
    """A tall column on the camera's hideable layer: hidden while it stands between camera and hero."""
    return stamp("HideableColumn", name, (x, 1.7, z))


LEVELS = []

# 1. One enemy that cannot catch yet: the first throw wins.
LEVELS.append(layout("Level1", {}, [
    hero(),
    enemy("Enemy1", (0, 0, 3), canCatchThrownObjects=False, idleTimeRange={"min": 6, "max": 9}),
    throwables([("Crate", (-1.5, -3)), ("Crate", (1.5, -3)), ("Ball", (0, -2.5)), ("Crate", (2.5, 0))]),
]))

# 2. Three enemies that cannot catch yet: each well-aimed throw downs one.
LEVELS.append(layout("Level2", {"throwPowerMultiplierEnemies": 1.0}, [
    hero(),
    enemy("Enemy1", (-2, 0, 3), canCatchThrownObjects=False),
    enemy("Enemy2", (2, 0, 3.5), canCatchThrownObjects=False),
    enemy("Enemy3", (0, 0, 6.5), canCatchThrownObjects=False),
    throwables([("Crate", (-2, -3)), ("Ball", (2, -3)), ("Crate", (0, -1.5)), ("Barrel", (-3.5, 0)),
                ("Ball", (3.5, 0)), ("Ball", (0, -3.5))]),
]))

# 3. Bots: they only run around the hero; a downed bot is something to throw. A slow catcher at the
#    back keeps the hero moving.
LEVELS.append(layout("Level3", {"throwPowerMultiplierEnemies": 1.3}, [
    hero(),
    bot("Bot1", (-3, 0, 3)), bot("Bot2", (0, 0, 5)), bot("Bot3", (3, 0, 3)),
    enemy("Enemy1", (0, 0, 6.5), catchReactTime={"min": 1.0, "max": 1.5}),
    throwables([("Ball", (-1, -3)), ("Ball", (1, -3)), ("Crate", (0, -1))]),
]))

# 4. Enemies wearing helmets: a downed enemy drops one more throwable.
LEVELS.append(layout("Level4", {"throwPowerMultiplierEnemies": 1.3}, [
    hero(),
    enemy_with_helmet("Enemy1", (-2.5, 0, 3), canCatchThrownObjects=False),
    enemy_with_helmet("Enemy2", (2.5, 0, 3), canCatchThrownObjects=False),
    enemy("Enemy3", (0, 0, 5.5), canCatchThrownObjects=False, idleTimeRange={"min": 4, "max": 7}),
    enemy("Enemy4", (0, 0, 7), canCatchThrownObjects=False, idleTimeRange={"min": 4, "max": 7}),
    throwables([("Crate", (0, -3)), ("Barrel", (-2, -2)), ("Ball", (2, -2.5)), ("Ball", (0, -1.5))]),
]))

# 5. A breakable crate beside the enemies: thrown, it falls apart into pieces to throw.
LEVELS.append(layout("Level5", {"throwPowerMultiplierEnemies": 1.3}, [
    hero(),
    enemy("Enemy1", (-1.5, 0, 6), catchReactTime={"min": 1.4, "max": 2.0}),
    enemy("Enemy2", (2, 0, 3.5), canCatchThrownObjects=False),
    throwables([("BreakableCrate", (0, 2)), ("Crate", (-1.5, -3)), ("Ball", (1.5, -3)), ("Ball", (0, -1))]),
]))

# 6. Rolls: three enemies that throw back what lands at their feet; swipe to roll out of the way.
LEVELS.append(layout("Level6", {"useRolls": True, "throwPowerMultiplierEnemies": 1.3}, [
    hero(),
    enemy("Enemy1", (-2.5, 0, 6), canCatchThrownObjects=False),
    enemy("Enemy2", (2.5, 0, 4.5), canCatchThrownObjects=False),
    enemy("Enemy3", (0, 0, 7), canCatchThrownObjects=False),
    throwables([("Crate", (-2, -3)), ("Crate", (2, -3)), ("Ball", (0, -2)), ("Barrel", (-4, -1)),
                ("Barrel", (4, -1)), ("Ball", (0, 1))]),
]))

# 7. Three waves running in from the far end.
LEVELS.append(layout("Level7", {"wavesSpawnPointObject": "Level7/SpawnPoint",
                                "wavesConfig": [
                                    {"waveEnemies": ["Level7/Wave1Enemy1", "Level7/Wave1Enemy2"]},
                                    {"waveEnemies": ["Level7/Wave2Enemy1"]},
                                    {"waveEnemies": ["Level7/Wave3Enemy1", "Level7/Wave3Enemy2"]}]}, [
    hero(),
    {"name": "SpawnPoint", "position": [0, 0, 7.5]},
    enemy("Wave1Enemy1", (-2, 0, 3), canCatchThrownObjects=False),
    enemy("Wave1Enemy2", (2, 0, 3), canCatchThrownObjects=False),
    enemy("Wave2Enemy1", (0, 0, 6), canCatchThrownObjects=False),
    enemy_with_helmet("Wave3Enemy1", (-2.5, 0, 4), canCatchThrownObjects=False),
    enemy("Wave3Enemy2", (2.5, 0, 4), canCatchThrownObjects=False),
    throwables([("Crate", (-2, -3)), ("Crate", (2, -3)), ("Ball", (0, -2)), ("Barrel", (-4, 0)),
                ("Ball", (4, 0)), ("Crate", (0, 0.5))]),
]))

# 8. A duel: one ball that keeps its speed off the walls, two opponents that side-step quickly
#    but cannot catch it in flight.
LEVELS.append(layout("Level8", {"throwPowerMultiplierEnemies": 2.2}, [
    hero(),
    enemy("Enemy1", (-1.5, 0, 4), canCatchThrownObjects=False, catchReactTime={"min": 0.3, "max": 0.7},
          walkDistanceRange=3),
    enemy("Enemy2", (1.5, 0, 5), canCatchThrownObjects=False, catchReactTime={"min": 0.3, "max": 0.7},
          walkDistanceRange=3),
    throwables([("DuelBall", (0, -2.5))]),
]))

# 9. Bots and enemies together, between pillars; one enemy catches; rolls allowed.
LEVELS.append(layout("Level9", {"useRolls": True}, [
    hero(),
    pillar("PillarL", -2.5, 0), pillar("PillarR", 2.5, 0),
    enemy("Enemy1", (-3.5, 0, 4), catchReactTime={"min": 0.8, "max": 1.3}),
    enemy("Enemy2", (3.5, 0, 4), canCatchThrownObjects=False),
    bot("Bot1", (-1, 0, 5)), bot("Bot2", (1, 0, 5)),
    throwables([("Crate", (-1.5, -3)), ("Ball", (1.5, -3)), ("Barrel", (0, -1.5)), ("Ball", (-4.5, -2)),
                ("Crate", (4.5, -2))]),
]))

# 10. The first finale: two waves, helmets and rolls; a catcher comes with the second wave, and bots
#     running in with it.
LEVELS.append(layout("Level10", {"useRolls": True, "throwPowerMultiplierEnemies": 1.3,
                                 "wavesSpawnPointObject": "Level10/SpawnPoint",
                                 "wavesConfig": [
                                     {"waveEnemies": ["Level10/Enemy1", "Level10/Enemy2", "Level10/Enemy3"]},
                                     {"waveEnemies": ["Level10/Enemy5", "Level10/Bot1", "Level10/Bot2"]}]}, [
    hero(),
    {"name": "SpawnPoint", "position": [0, 0, 7.5]},
    pillar("PillarC", 0, 1.2, 1.2, 0.6, 1.2),
    enemy_with_helmet("Enemy1", (-3, 0, 4), canCatchThrownObjects=False),
    enemy("Enemy2", (0, 0, 6.5), canCatchThrownObjects=False),
    enemy_with_helmet("Enemy3", (3, 0, 4), canCatchThrownObjects=False),
    enemy("Enemy5", (2, 0, 6), catchReactTime={"min": 1.6, "max": 2.2}),
    bot("Bot1", (-2, 0, 4.5)), bot("Bot2", (0, 0, 4)),
    throwables([("Crate", (-2, -3)), ("Crate", (2, -3)), ("Ball", (0, -2.5)), ("Barrel", (-4.5, -1)),
                ("Barrel", (4.5, -1)), ("BreakableCrate", (-1.5, 3)), ("Ball", (1.5, -0.5))]),
]))

# 11. Trees and a cannon tower: cut the trees, carry the wood to the tower site and build it; the
#     cannon then fires at the hero's target. Two walls to build on the flanks; the catcher is quick
#     and throws hard.
LEVELS.append(layout("Level11", {"throwPowerMultiplierEnemies": 2.2}, [
    hero(),
    tree("Tree1", -3.8, -3.2), tree("Tree2", 3.8, -3.2, 40), tree("Tree3", -4.2, 1.2, 75),
    cannon_tower("Level11", "CannonTower", (0, 0, -6.9)),
    shield("Shield1", -2.8, -0.8), shield("Shield2", 2.8, -0.8),
    enemy("Enemy1", (-2, 0, 4.5), canCatchThrownObjects=False, idleTimeRange={"min": 5, "max": 8}),
    enemy("Enemy2", (2, 0, 5), catchReactTime={"min": 0.6, "max": 1.0}, idleTimeRange={"min": 5, "max": 8}),
    throwables([("Crate", (-1.5, -3)), ("Ball", (1.5, -3)), ("Barrel", (0, -1.5))]),
]))

# 12. A shield line: walls that grow out of the wood on the hero's back, against enemies that
#     throw hard and catch; the trees give the wood.
LEVELS.append(layout("Level12", {"throwPowerMultiplierEnemies": 1.8}, [
    hero(),
    tree("Tree1", -4, -4.5), tree("Tree2", 4, -4.5, 30),
    shield("Shield1", -3, -1.5, 10, useActivationAnimFromHeroBack=True, numWoodsToActivate=1, lifes=2),
    shield("Shield2", 0, -2.2, 0, useActivationAnimFromHeroBack=True, numWoodsToActivate=3, lifes=4),
    shield("Shield3", 3, -1.5, -10, useActivationAnimFromHeroBack=True, numWoodsToActivate=1, lifes=2),
    enemy("Enemy1", (-3, 0, 4), catchReactTime={"min": 0.6, "max": 1.0}),
    enemy("Enemy2", (0, 0, 5.5), canCatchThrownObjects=False),
    enemy("Enemy3", (3, 0, 4), canCatchThrownObjects=False),
    throwables([("Crate", (-2, -3)), ("Ball", (2, -3)), ("Ball", (0, -4)), ("Barrel", (-4.5, 0)),
                ("Crate", (4.5, 0))]),
]))

# 13. Aim mode: each throw slows time and shows the aim line; drag to turn it, release to throw
#     where it ends. One of the two enemies catches.
LEVELS.append(layout("Level13", {"useAimMode": True, "throwPowerMultiplierEnemies": 2.0}, [
    hero(),
    enemy("Enemy1", (-2.5, 0, 4), canCatchThrownObjects=False, walkDistanceRange=1.5),
    enemy("Enemy2", (2.5, 0, 4.5), catchReactTime={"min": 0.5, "max": 0.8}, walkDistanceRange=1.5),
    throwables([("Ball", (-1.5, -3)), ("Ball", (1.5, -3)), ("Crate", (0, -2)), ("Barrel", (-3.5, -1)),
                ("Ball", (3.5, -1))]),
]))

# 14. Grow figures and super mode: touch the little figures to grow; three quick throws fill the
#     meter and the hero runs, throws and hits harder for a while. Every enemy catches, and throws hard.
LEVELS.append(layout("Level14", {"throwPowerMultiplierEnemies": 2.0}, [
    hero(),
    super_mode(),
    *figures([(-3.5, -3.5), (3.5, -3.5), (0, -1)]),
    enemy("Enemy1", (-3, 0, 4.5), catchReactTime={"min": 0.9, "max": 1.4}),
    enemy("Enemy2", (0, 0, 5.5), catchReactTime={"min": 0.8, "max": 1.3}),
    enemy("Enemy3", (2.5, 0, 4), catchReactTime={"min": 0.9, "max": 1.4}),
    throwables([("Ball", (-1.5, -3)), ("Crate", (1.5, -3)), ("Ball", (0, -2.5)), ("Barrel", (-4.5, 0)),
                ("Ball", (4.5, 0)), ("Crate", (0, 1))]),
]))

# 15. Columns: the tall ones fade out whenever they stand between the camera and the hero; aim
#     mode on both axes, super mode and a grow figure, against four quick catchers.
LEVELS.append(layout("Level15", {"useAimMode": True, "aimAllAxis": True, "throwPowerMultiplierEnemies": 3.0}, [
    hero(hiddenObjectsMat="hideable_see_through"),
    super_mode(),
    *figures([(0, -3)]),
    column("ColumnL", -2.2, -1.5), column("ColumnR", 2.2, -1.5), column("ColumnC", 0, 1.5),
    enemy("Enemy1", (-3, 0, 4.5), catchReactTime={"min": 0.6, "max": 1.0}, walkDistanceRange=1.5),
    enemy("Enemy2", (3, 0, 4.5), catchReactTime={"min": 0.6, "max": 1.0}, walkDistanceRange=1.5),
    enemy("Enemy4", (0, 0, 5.5), catchReactTime={"min": 0.8, "max": 1.2}, walkDistanceRange=1.5),
    enemy("Enemy3", (0, 0, 6.5), catchReactTime={"min": 0.5, "max": 0.8}, walkDistanceRange=1.5),
    throwables([("Ball", (-1, -4)), ("Ball", (1, -4)), ("Crate", (-3.5, -3)), ("Crate", (3.5, -3)),
                ("Barrel", (0, -0.5))]),
]))


# 16. A giant: nine lives, a run around its circle after every three; it throws rocks the hero can
#     catch and throw back. Giants throw with the level's throw power, the hero's too: close and
#     quick, a rock is worth dodging.
LEVELS.append(layout("Level16", {"throwPowerMultiplier": 2.5}, [
    hero(),
    giant("Level16", (0, 0, 3.5), {"numMovesToDie": 2, "walkRadius": 2.5, "positionsOnCircle": [-60, 0, 60],
                                  "throwIntervals": {"min": 2.5, "max": 4}},
          giantRunningThroughSceneProb=0),
    giant_rock((1.5, 3, 3.5)),
    throwables(GIANT_THROWABLES),
]))

# 17. A giant close in that often charges straight across the far half; nine lives, and an enemy
#     beside it.
LEVELS.append(layout("Level17", {"throwPowerMultiplier": 2.5, "throwPowerMultiplierEnemies": 1.0}, [
    hero(),
    giant("Level17", (0, 0, 3), {"numMovesToDie": 2, "walkRadius": 2.5,
                                 "positionsOnCircle": [-60, 0, 60],
                                 "throwIntervals": {"min": 3.5, "max": 5}}, giantRunningThroughSceneProb=50),
    giant_rock((1.5, 3, 4)),
    enemy("Enemy1", (-4, 0, 2.5), canCatchThrownObjects=False),
    throwables(GIANT_THROWABLES + [("Ball", (-4.5, -6.5)), ("Ball", (4.5, -6.5)), ("Crate", (0, -4.5))]),
]))

# 18. A giant with bots running around the hero: a downed bot is one more thing to throw, and a
#     running one is in the way of a dodge. Nine lives.
LEVELS.append(layout("Level18", {"throwPowerMultiplier": 2.7}, [
    hero(),
    giant("Level18", (0, 0, 3.5), {"numMovesToDie": 2, "walkRadius": 3, "positionsOnCircle": [-50, 0, 50],
                                 "throwIntervals": {"min": 1.8, "max": 3}},
          giantRunningThroughSceneProb=50),
    giant_rock((1.5, 3, 4)),
    bot("Bot1", (-3, 0, 2)), bot("Bot2", (3, 0, 2)),
    throwables(GIANT_THROWABLES),
]))

# 19. A giant that doubles up on a kick to the groin; twelve lives, rocks more often, bots in the way.
LEVELS.append(layout("Level19", {"throwPowerMultiplier": 2.5}, [
    hero(),
    giant("Level19", (0, 0, 3), {"numMovesToDie": 3, "walkRadius": 2, "positionsOnCircle": [-70, -20, 20, 70],
                                   "throwIntervals": {"min": 2, "max": 3.5}},
          useGroinHitAnim=True, giantRunningThroughSceneProb=30),
    giant_rock((1.5, 3, 3.5)),
    bot("Bot1", (-3, 0, 2)), bot("Bot2", (3, 0, 2)),
    throwables(GIANT_THROWABLES + [("Ball", (-4.5, -6.5)), ("Ball", (4.5, -6.5)), ("Crate", (0, -4.5)),
                                   ("Barrel", (-5, -4))]),
]))

def ice_finisher(level, giant_obj):
    """The ice finisher on a giant: ice pieces that grow around it, the trigger the special
    object must reach, and the backdrop both are moved to."""
    pieces = []
    for i in range(12):
        a = i * 2 * math.pi / 6 + (0.5 if i >= 6 else 0)
        y = 1.1 if i < 6 else 3.0
        r = 0.95 if i < 6 else 0.8
        size = 1.25 if i < 6 else 1.05
        pieces.append({"name": "Ice%d" % (i + 1), "position": [round(math.cos(a) * r, 3), y, round(math.sin(a) * r, 3)],
                       "rotation": [0, round(math.degrees(a) % 360, 1), 12 if i % 2 else -9],
                       "scale": [size, 1.9 if i < 6 else 1.6, size * 0.8],
                       "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "ice"},
                                      {"type": "BoxCollider"},
                                      {"type": "Rigidbody", "mass": 2, "isKinematic": True}]})
    pieces.append({"name": "IceTop", "position": [0, 4.7, 0], "scale": [1.5, 0.9, 1.5],
                   "components": [{"type": "MeshRenderer", "mesh": "Sphere", "material": "ice"},
                                  {"type": "SphereCollider"},
                                  {"type": "Rigidbody", "mass": 2, "isKinematic": True}]})
    giant_obj["components"].append({"type": "FatalityICE", "fatalitySceneTemplate": "@FatalityScene",
                                    "skyBoxTintColor": "#4B192A",
                                    "activatePhysicColliderObject": "%s/Giant/IceTrigger" % level,
                                    "fatalityThrowObject": "%s/IceBreaker" % level})
    giant_obj["children"] += [
        {"name": "Fatality", "active": False, "children": pieces},
        {"name": "IceTrigger", "active": False, "position": [0, 2.3, 0],
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": [3, 5, 3]}]}]
    return giant_obj


def ice_breaker():
    """The special throwable the hero is handed once the ice has grown."""
    return {"name": "IceBreaker", "active": False, "position": [0, -20, 0], "scale": [0.7, 0.7, 0.7],
            "components": [{"type": "MeshRenderer", "mesh": "Sphere", "material": "ice_breaker"},
                           {"type": "SphereCollider"},
                           {"type": "Rigidbody", "mass": 2, "collisionDetectionMode": "ContinuousDynamic"},
                           {"type": "ThrowObject", "giantDammage": 1}]}


# 20. A fatality level (every fifth): the giant's last hit leaves it dizzy, waiting for the
#     finisher: frozen in ice in a backdrop of its own, shattered by the hero's special throw. Nine
#     lives, and the hardest rocks yet.
LEVELS.append(layout("Level20", {"throwPowerMultiplier": 3.0}, [
    hero(),
    ice_finisher("Level20", giant("Level20", (0, 0, 3), {"numHitsToMove": 3, "numMovesToDie": 2, "walkRadius": 2,
                                                         "positionsOnCircle": [-70, -20, 20, 70],
                                                         "throwIntervals": {"min": 2, "max": 3.5}},
                                  giantRunningThroughSceneProb=50)),
    giant_rock((1.5, 3, 3.5)),
    ice_breaker(),
    throwables(GIANT_THROWABLES),
]))


# From here on the layouts combine what the levels above taught.

# 21. Waves through a wood yard: cut a tree, raise a wall, hold out against three waves.
LEVELS.append(layout("Level21", {"throwPowerMultiplierEnemies": 2.0, "wavesSpawnPointObject": "Level21/SpawnPoint",
                                 "wavesConfig": [
                                     {"waveEnemies": ["Level21/Wave1Enemy1", "Level21/Wave1Enemy2"]},
                                     {"waveEnemies": ["Level21/Wave2Enemy1", "Level21/Wave2Enemy2"]},
                                     {"waveEnemies": ["Level21/Wave3Enemy1"]}]}, [
    hero(),
    {"name": "SpawnPoint", "position": [0, 0, 7.5]},
    tree("Tree1", -4, -4), tree("Tree2", 4, -4, 50),
    shield("Shield1", -1.8, -1.2, 8, useActivationAnimFromHeroBack=True, numWoodsToActivate=1, lifes=2),
    shield("Shield2", 1.8, -1.2, -8, useActivationAnimFromHeroBack=True, numWoodsToActivate=1, lifes=2),
    enemy("Wave1Enemy1", (-2.5, 0, 4), canCatchThrownObjects=False),
    enemy("Wave1Enemy2", (2.5, 0, 4), canCatchThrownObjects=False),
    enemy("Wave2Enemy1", (-1.5, 0, 5), canCatchThrownObjects=False),
    enemy("Wave2Enemy2", (1.5, 0, 5), catchReactTime={"min": 0.8, "max": 1.3}),
    enemy_with_helmet("Wave3Enemy1", (0, 0, 4.5), canCatchThrownObjects=False),
    throwables([("Crate", (-2, -3)), ("Ball", (2, -3)), ("Ball", (0, -2)), ("Barrel", (-4.5, 0)),
                ("Crate", (4.5, 0)), ("Ball", (0, 0.5))]),
]))

# 22. Rolls and cover: hard throws from enemies behind walls that the hero raises from the wood
#     of one tree; breakable crates give more to throw.
LEVELS.append(layout("Level22", {"useRolls": True, "throwPowerMultiplierEnemies": 2.2}, [
    hero(),
    tree("Tree1", -4, -4.5),
    shield("Shield1", -2, -1.5, 8, useActivationAnimFromHeroBack=True, numWoodsToActivate=1, lifes=2),
    shield("Shield2", 2, -1.5, -8, useActivationAnimFromHeroBack=True, numWoodsToActivate=1, lifes=2),
    enemy_with_helmet("Enemy1", (-2.5, 0, 4.5), canCatchThrownObjects=False),
    enemy("Enemy2", (0, 0, 5.5), catchReactTime={"min": 0.7, "max": 1.1}),
    enemy_with_helmet("Enemy3", (2.5, 0, 4.5), canCatchThrownObjects=False),
    throwables([("BreakableCrate", (-1.5, -3)), ("BreakableCrate", (1.5, -3)), ("Ball", (0, -2)),
                ("Barrel", (4.5, -1))]),
]))

# 23. Aim mode among bots and breakable crates: the pieces of a crate are more throws.
LEVELS.append(layout("Level23", {"useAimMode": True, "throwPowerMultiplierEnemies": 2.5}, [
    hero(),
    bot("Bot1", (-3, 0, 3)), bot("Bot2", (3, 0, 3)),
    enemy("Enemy1", (-2, 0, 5), catchReactTime={"min": 0.5, "max": 0.9}, walkDistanceRange=1.5),
    enemy("Enemy2", (2, 0, 5), catchReactTime={"min": 0.5, "max": 0.9}, walkDistanceRange=1.5),
    throwables([("BreakableCrate", (-1.5, -2.5)), ("BreakableCrate", (1.5, -2.5)), ("Ball", (0, -3.5)),
                ("Barrel", (-4, -1))]),
]))

# 24. The cannon holds the line: build it from the trees' wood while two waves come on.
LEVELS.append(layout("Level24", {"throwPowerMultiplierEnemies": 1.7,
                                 "wavesSpawnPointObject": "Level24/SpawnPoint",
                                 "wavesConfig": [
                                     {"waveEnemies": ["Level24/Enemy1", "Level24/Enemy2"]},
                                     {"waveEnemies": ["Level24/Enemy3", "Level24/Enemy4"]}]}, [
    hero(),
    {"name": "SpawnPoint", "position": [0, 0, 7.5]},
    tree("Tree1", -3.8, -3.2), tree("Tree2", 3.8, -3.2, 40), tree("Tree3", 4.2, 1.2, 120),
    cannon_tower("Level24", "CannonTower", (0, 0, -6.9)),
    enemy("Enemy1", (-2, 0, 4.5), catchReactTime={"min": 0.7, "max": 1.1}, idleTimeRange={"min": 2, "max": 4}),
    enemy("Enemy2", (2, 0, 5), catchReactTime={"min": 0.6, "max": 1.0}, idleTimeRange={"min": 2, "max": 4}),
    enemy_with_helmet("Enemy3", (-2.5, 0, 4), canCatchThrownObjects=False),
    enemy("Enemy4", (2.5, 0, 4), catchReactTime={"min": 0.6, "max": 1.0}),
    throwables([("Crate", (-1.5, -3)), ("Ball", (1.5, -3)), ("Barrel", (0, -1.5)), ("Ball", (-4.5, 0))]),
]))

# 25. A fatality level: a giant close in that throws hard, grow figures that hide from its rocks and
#     rolls; the last hit leaves it dizzy for the ice finisher.
LEVELS.append(layout("Level25", {"useRolls": True, "throwPowerMultiplier": 2.5}, [
    hero(),
    *figures([(-3.5, -3.5), (3.5, -3.5), (0, -1.5)]),
    ice_finisher("Level25", giant("Level25", (0, 0, 3.5), {"numHitsToMove": 3, "numMovesToDie": 2, "walkRadius": 2.5,
                                                         "positionsOnCircle": [-60, -20, 20, 60],
                                                         "throwIntervals": {"min": 2.5, "max": 4.5},
                                                         "throwObjsPowerMul": 1.6},
                                  giantRunningThroughSceneProb=50)),
    giant_rock((1.5, 3, 4)),
    ice_breaker(),
    throwables(GIANT_THROWABLES + [("Ball", (-4.5, -6.5)), ("Ball", (4.5, -6.5)), ("Crate", (0, -4.5))]),
]))

# 26. Rolls matter: four enemies that throw very hard from behind pillars; a hero who stands still
#     is hit, one who rolls is not.
LEVELS.append(layout("Level26", {"useRolls": True, "throwPowerMultiplierEnemies": 2.2}, [
    hero(),
    pillar("PillarL", -2.5, 1), pillar("PillarR", 2.5, 1),
    enemy("Enemy1", (-4, 0, 4), canCatchThrownObjects=False, idleTimeRange={"min": 2, "max": 4}),
    enemy("Enemy2", (-1.2, 0, 5.5), catchReactTime={"min": 0.7, "max": 1.1}, idleTimeRange={"min": 2, "max": 4}),
    enemy("Enemy3", (1.2, 0, 5.5), canCatchThrownObjects=False, idleTimeRange={"min": 2, "max": 4}),
    enemy("Enemy4", (4, 0, 4), canCatchThrownObjects=False, idleTimeRange={"min": 2, "max": 4}),
    throwables([("Crate", (-2, -3)), ("Crate", (2, -3)), ("Ball", (0, -2)), ("Barrel", (-4.5, -1)),
                ("Barrel", (4.5, -1)), ("Ball", (0, 0)), ("Ball", (-1, -4))]),
]))

# 27. Aim on both axes between columns, with waves and a bot in the way.
LEVELS.append(layout("Level27", {"useAimMode": True, "aimAllAxis": True, "throwPowerMultiplierEnemies": 1.65,
                                 "wavesSpawnPointObject": "Level27/SpawnPoint",
                                 "wavesConfig": [
                                     {"waveEnemies": ["Level27/Enemy1", "Level27/Enemy2"]},
                                     {"waveEnemies": ["Level27/Enemy3", "Level27/Enemy4"]}]}, [
    hero(hiddenObjectsMat="hideable_see_through"),
    {"name": "SpawnPoint", "position": [0, 0, 7.5]},
    column("ColumnL", -2.2, -1.5), column("ColumnR", 2.2, -1.5),
    bot("Bot1", (0, 0, 3)),
    enemy("Enemy1", (-3, 0, 4.5), catchReactTime={"min": 0.7, "max": 1.1}, walkDistanceRange=1.5,
          idleTimeRange={"min": 2, "max": 4}),
    enemy("Enemy2", (3, 0, 4.5), catchReactTime={"min": 0.6, "max": 1.0}, walkDistanceRange=1.5,
          idleTimeRange={"min": 2, "max": 4}),
    enemy("Enemy3", (-2, 0, 5), canCatchThrownObjects=False),
    enemy_with_helmet("Enemy4", (2, 0, 5), canCatchThrownObjects=False),
    throwables([("Ball", (-1, -4)), ("Ball", (1, -4)), ("Crate", (-3.5, -3)), ("Crate", (3.5, -3)),
                ("Barrel", (0, -0.5)), ("BreakableCrate", (0, 1.5))]),
]))

# 28. The fort: trees, a cannon and walls to build, bots running in and enemies that catch.
LEVELS.append(layout("Level28", {"throwPowerMultiplierEnemies": 2.6}, [
    hero(),
    tree("Tree1", -3.8, -3.2), tree("Tree2", 3.8, -3.2, 40), tree("Tree3", -4.2, 1.2, 75),
    cannon_tower("Level28", "CannonTower", (0, 0, -6.9)),
    shield("Shield1", -2.8, -0.8, 10, useActivationAnimFromHeroBack=True, numWoodsToActivate=1, lifes=2),
    shield("Shield2", 2.8, -0.8, -10, useActivationAnimFromHeroBack=True, numWoodsToActivate=1, lifes=2),
    bot("Bot1", (-1, 0, 3)), bot("Bot2", (1, 0, 3)),
    enemy("Enemy1", (-2.5, 0, 5), catchReactTime={"min": 0.7, "max": 1.1}),
    enemy("Enemy2", (0, 0, 6), catchReactTime={"min": 0.6, "max": 1.0}, idleTimeRange={"min": 2, "max": 4}),
    enemy("Enemy3", (2.5, 0, 5), catchReactTime={"min": 0.7, "max": 1.1}, idleTimeRange={"min": 2, "max": 4}),
    throwables([("Crate", (-1.5, -3)), ("Ball", (1.5, -3)), ("Barrel", (0, -1.5)), ("Ball", (-4.5, -1)),
                ("Crate", (4.5, -1))]),
]))

# 29. The last stand: three waves of helmeted, hard-throwing enemies; super mode, a grow figure,
#     breakable crates and rolls.
LEVELS.append(layout("Level29", {"useRolls": True, "throwPowerMultiplierEnemies": 3.0,
                                 "wavesSpawnPointObject": "Level29/SpawnPoint",
                                 "wavesConfig": [
                                     {"waveEnemies": ["Level29/Enemy1", "Level29/Enemy2", "Level29/Enemy3"]},
                                     {"waveEnemies": ["Level29/Enemy4", "Level29/Enemy5"]},
                                     {"waveEnemies": ["Level29/Enemy6", "Level29/Enemy7"]}]}, [
    hero(),
    super_mode(),
    *figures([(0, -3.5)]),
    {"name": "SpawnPoint", "position": [0, 0, 7.5]},
    enemy_with_helmet("Enemy1", (-3, 0, 4), catchReactTime={"min": 0.7, "max": 1.1}),
    enemy("Enemy2", (0, 0, 5.5), catchReactTime={"min": 0.6, "max": 1.0}),
    enemy_with_helmet("Enemy3", (3, 0, 4), catchReactTime={"min": 0.7, "max": 1.1}),
    enemy("Enemy4", (-2, 0, 4.5), canCatchThrownObjects=False),
    enemy_with_helmet("Enemy5", (2, 0, 4.5), catchReactTime={"min": 0.7, "max": 1.1}),
    enemy("Enemy6", (-2.5, 0, 5), catchReactTime={"min": 0.6, "max": 1.0}, idleTimeRange={"min": 2, "max": 4}),
    enemy("Enemy7", (2.5, 0, 5), catchReactTime={"min": 0.6, "max": 1.0}, idleTimeRange={"min": 2, "max": 4}),
    throwables([("Crate", (-2, -3)), ("Crate", (2, -3)), ("Ball", (0, -2.5)), ("Barrel", (-4.5, -1)),
                ("Barrel", (4.5, -1)), ("BreakableCrate", (-1.5, 2.5)), ("BreakableCrate", (1.5, 2.5)),
                ("Ball", (0, 0))]),
]))

# 30. The giant's yard, a fatality level: trees and walls against its hard rocks from close in,
#     breakable crates, super mode and rolls; fifteen lives, and the ice finisher at the end.
LEVELS.append(layout("Level30", {"useRolls": True, "throwPowerMultiplier": 3.0}, [
    hero(),
    super_mode(),
    tree("Tree1", -4, -4.5), tree("Tree2", 4, -4.5, 30),
    shield("Shield1", -2.5, -1.5, 10, useActivationAnimFromHeroBack=True, numWoodsToActivate=1, lifes=2),
    shield("Shield2", 2.5, -1.5, -10, useActivationAnimFromHeroBack=True, numWoodsToActivate=1, lifes=2),
    ice_finisher("Level30", giant("Level30", (0, 0, 3.5), {"numHitsToMove": 3, "numMovesToDie": 4, "walkRadius": 2,
                                                           "positionsOnCircle": [-70, -20, 20, 70],
                                                           "throwIntervals": {"min": 2, "max": 3.5},
                                                           "throwObjsPowerMul": 1.6},
                                  useGroinHitAnim=True, giantRunningThroughSceneProb=30)),
    giant_rock((1.5, 3, 3.5)),
    ice_breaker(),
    throwables(GIANT_THROWABLES + [("BreakableCrate", (-4.5, -6.5)), ("BreakableCrate", (4.5, -6.5)),
                                   ("Ball", (0, -4.5)), ("Barrel", (-5, -4))]),
]))


TILES = ["0,1,2", "1,2,3", "2,3,0", "3,0,1", "0,2,1,3", "1,3,2,0"]


def level_data(i):
    """The level data record of layout i (0-based): one per layout, the distances rising gently."""
    lo = 15 + 2 * (i // 3)
    return {"distance": {"min": 500 + 25 * i, "max": 800 + 25 * i}, "tilesIndexes": TILES[i % len(TILES)],
            "zombieGenDistance": {"min": lo, "max": lo + 25 + 5 * (i % 3)}}


def write_levels_config(path):
    rows = ",\n".join("    " + json.dumps(level_data(i)) for i in range(len(LEVELS)))
    with open(path, "w") as fh:
        fh.write('{\n  ' + json.dumps(marker("gen_levels.py"))[1:-1] + ',\n  "levelsData": [\n' + rows + "\n  ]\n}\n")


def main():
    out = dict(marker("gen_levels.py"), templates=LEVELS)
    path = out_path("templates/Levels.json")
    with open(path, "w") as fh:
        json.dump(out, fh, indent=1)
        fh.write("\n")
    print("wrote %s: %d layouts" % (os.path.relpath(path), len(LEVELS)))
    config = out_path("levels/LevelsConfig.json")
    write_levels_config(config)
    print("wrote %s: %d records" % (os.path.relpath(config), len(LEVELS)))


if __name__ == "__main__":
    main()
