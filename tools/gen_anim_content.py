#!/usr/bin/env python3
"""Writes the humanoid clips (content/generated/clips/) and the fighters' animator controllers
(content/generated/controllers/), the avatars (generated/avatars/) and their materials
(generated/materials/). tools/gen_content.py runs it; after changing a motion:

    python3 tools/gen_content.py

Angles are Euler degrees (x, y, z), offsets from the rest pose (standing, arms hanging, facing +Z):
  hanging limbs: -x swings forward, +x back; a sideways raise is -z on the left, +z on the right;
  spine, chest, neck, head: +x leans forward, +y turns right, +z leans left.
Positions are metres for a 1.8 m body (the animator scales them to the avatar).
"""
import json
import math

from content_files import marker, out_path

FPS = 30


def write(folder, name, data):
    with open(out_path(folder + "/" + name + ".json"), "w") as f:
        json.dump(dict(marker("gen_anim_content.py"), **data), f, indent=1)
        f.write("\n")


def r(v):
    return round(v, 3)


class Clip:
    def __init__(self, name, length, loop):
        self.name, self.length, self.loop = name, length, loop
        self.bones = {}

    def rot(self, bone, keys):
        """keys: list of (time, (x, y, z))"""
        self.bones.setdefault(bone, {})["rotation"] = [[r(t), [r(a) for a in e]] for t, e in keys]
        return self

    def pos(self, bone, keys):
        self.bones.setdefault(bone, {})["position"] = [[r(t), [r(a) for a in p]] for t, p in keys]
        return self

    def wave(self, bone, base, amp, phase=0.0, cycles=1, steps=8, channel="rot"):
        """A smooth loop: base + amp * sin(2 pi (cycles t / length + phase)), sampled `steps` times per cycle."""
        n = steps * cycles
        keys = []
        for i in range(n + 1):
            t = self.length * i / n
            s = math.sin(2 * math.pi * (cycles * i / n + phase))
            keys.append((t, tuple(b + a * s for b, a in zip(base, amp))))
        return (self.rot if channel == "rot" else self.pos)(bone, keys)

    def save(self):
        write("clips", self.name, {"frameRate": FPS, "length": r(self.length), "loop": self.loop, "bones": self.bones})


# Side helpers: a sideways raise of a hanging limb is -z on the left, +z on the right.
def side(left, x, y, z):
    return (x, -y, -z) if left else (x, y, z)


LIMBS = ["UpperArm", "LowerArm", "Hand", "UpperLeg", "LowerLeg", "Foot"]


def idle():
    c = Clip("Idle", 2.4, True)
    c.wave("Hips", (0, 0, 0), (0, 2, 0), 0.1)
    c.wave("Hips", (0, -0.005, 0), (0, 0.012, 0), 0.25, cycles=2, channel="pos")
    c.wave("Spine", (2, 0, 0), (1.5, 0, 1), 0.0, cycles=2)
    c.wave("Chest", (1, 0, 0), (2.5, 0, 0), 0.05, cycles=2)
    c.wave("Neck", (0, 0, 0), (1, 3, 0), 0.3)
    c.wave("Head", (-2, 0, 0), (2, 6, 2), 0.4)
    for left in (True, False):
        s = "Left" if left else "Right"
        ph = 0.0 if left else 0.5
        c.wave(s + "UpperArm", side(left, 4, 0, 9), side(left, 3, 0, 2.5), ph, cycles=2)
        c.wave(s + "LowerArm", (-14, 0, 0), (4, 0, 0), ph + 0.1, cycles=2)
        c.wave(s + "Hand", side(left, -8, 0, -4), (3, 0, 0), ph + 0.2, cycles=2)
        c.wave(s + "UpperLeg", side(left, -3, 0, 3), (1.5, 0, 0), ph, cycles=2)
        c.wave(s + "LowerLeg", (6, 0, 0), (2, 0, 0), ph, cycles=2)
        c.wave(s + "Foot", (-3, 0, 0), (1.5, 0, 0), ph, cycles=2)
    return c


def run(name, direction):
    """direction: 'forward', 'backward', 'left', 'right'"""
    L = 0.6
    c = Clip(name, L, True)
    n = 8
    sgn = {"forward": 1, "backward": -1}.get(direction, 0)
    lean = {"forward": 12, "backward": -6}.get(direction, 4)
    def cyc(fn):
        return [(L * i / n, fn(2 * math.pi * i / n)) for i in range(n + 1)]
    c.rot("Hips", cyc(lambda a: (0, (8 * math.sin(a)) if sgn else 0, (4 * math.sin(a)) if not sgn else 0)))
    c.pos("Hips", cyc(lambda a: (0, -0.05 + 0.05 * abs(math.cos(a)), 0)))
    c.rot("Spine", cyc(lambda a: (lean * 0.6 + 2 * math.cos(2 * a), -6 * math.sin(a) if sgn else 0, 0)))
    c.rot("Chest", cyc(lambda a: (lean * 0.4, -10 * math.sin(a) * (sgn or 0.3), 0)))
    c.rot("Head", cyc(lambda a: (-lean * 0.7 + 2 * math.cos(2 * a), 8 * math.sin(a) if sgn else (-20 if direction == "left" else 20), 0)))
    for left in (True, False):
        s = "Left" if left else "Right"
        ph = 0 if left else math.pi
        if sgn:
            # Legs swing fore and aft; the knee folds most as the leg comes through.
            c.rot(s + "UpperLeg", cyc(lambda a, ph=ph: (-38 * sgn * math.sin(a + ph) - 8, 0, side(left, 0, 0, 2)[2])))
            c.rot(s + "LowerLeg", cyc(lambda a, ph=ph: (40 + 38 * math.sin(a + ph + sgn * 1.2), 0, 0)))
            c.rot(s + "Foot", cyc(lambda a, ph=ph: (-10 * math.sin(a + ph), 0, 0)))
            c.rot(s + "UpperArm", cyc(lambda a, ph=ph: side(left, 40 * sgn * math.sin(a + ph), 0, 10)))
            c.rot(s + "LowerArm", cyc(lambda a, ph=ph: (-75 - 15 * math.sin(a + ph), 0, 0)))
        else:
            # Side steps: the legs open and close sideways, a little lift on each step.
            out = 1 if (direction == "left") == left else -1
            c.rot(s + "UpperLeg", cyc(lambda a, ph=ph, out=out: side(left, -15 - 12 * max(0, math.sin(a + ph)), 0, out * 14 * math.sin(a))))
            c.rot(s + "LowerLeg", cyc(lambda a, ph=ph: (25 + 25 * max(0, math.sin(a + ph)), 0, 0)))
            c.rot(s + "Foot", cyc(lambda a, ph=ph: (-8, 0, 0)))
            c.rot(s + "UpperArm", cyc(lambda a, ph=ph: side(left, -20 + 10 * math.sin(a + ph), 0, 22)))
            c.rot(s + "LowerArm", cyc(lambda a, ph=ph: (-70, 0, 0)))
    return c


def spin_keys(t0, t1, total, steps=6, ease=True):
    keys = []
    for i in range(steps + 1):
        u = i / steps
        e = u * u * (3 - 2 * u) if ease else u
        keys.append((t0 + (t1 - t0) * u, total * e))
    return keys


def throw(name, left):
    """A full turn on the spot with the throwing arm out; the release is frame 22 of 30."""
    f = lambda frame: frame / FPS
    turn = 360 if left else -360  # "+" (left hand) turns right, "-" mirrors it
    c = Clip(name, f(30), False)
    spin = [(0.0, 0.0)] + [(t, a) for t, a in spin_keys(f(5), f(21), turn, steps=8)] + [(f(30), turn)]
    c.rot("Hips", [(t, (0, a, 0)) for t, a in spin])
    c.pos("Hips", [(0, (0, 0, 0)), (f(5), (0, -0.12, 0)), (f(13), (0, -0.04, 0)), (f(22), (0, -0.1, 0)), (f(30), (0, 0, 0))])
    c.rot("Spine", [(0, (0, 0, 0)), (f(5), (14, -25 if left else 25, 0)), (f(18), (6, 15 if left else -15, 0)),
                    (f(22), (22, 20 if left else -20, 0)), (f(30), (4, 0, 0))])
    c.rot("Chest", [(0, (0, 0, 0)), (f(5), (6, -20 if left else 20, 0)), (f(22), (14, 25 if left else -25, 0)), (f(30), (0, 0, 0))])
    c.rot("Head", [(0, (0, 0, 0)), (f(5), (-6, 20 if left else -20, 0)), (f(18), (-10, -15 if left else 15, 0)), (f(22), (-5, 0, 0)), (f(30), (0, 0, 0))])
    T, O = ("Left", "Right") if left else ("Right", "Left")
    # Throwing arm: cocked back and out, carried round the turn, whipped forward and up at 22.
    c.rot(T + "UpperArm", [(0, side(left, 0, 0, 10)), (f(5), side(left, 40, 0, 80)), (f(14), side(left, 20, 0, 95)),
                           (f(19), side(left, 30, 0, 110)), (f(22), side(left, -130, 0, 20)), (f(26), side(left, -70, 0, 10)),
                           (f(30), side(left, -5, 0, 8))])
    c.rot(T + "LowerArm", [(0, (-10, 0, 0)), (f(5), (-80, 0, 0)), (f(19), (-50, 0, 0)), (f(22), (-5, 0, 0)), (f(30), (-15, 0, 0))])
    c.rot(T + "Hand", [(0, (0, 0, 0)), (f(19), (30, 0, 0)), (f(22), (-30, 0, 0)), (f(30), (0, 0, 0))])
    c.rot(O + "UpperArm", [(0, side(not left, 0, 0, 10)), (f(5), side(not left, -30, 0, 40)), (f(19), side(not left, -20, 0, 60)),
                           (f(22), side(not left, 40, 0, 30)), (f(30), side(not left, 5, 0, 8))])
    c.rot(O + "LowerArm", [(0, (-10, 0, 0)), (f(5), (-70, 0, 0)), (f(22), (-40, 0, 0)), (f(30), (-15, 0, 0))])
    # Feet shuffle through the turn: alternate small lifted steps.
    for s, ph in ((T, 0), (O, 1)):
        lifts = []
        lowers = []
        for i, fr in enumerate([0, 5, 9, 13, 17, 21, 25, 30]):
            up = (i + ph) % 2 == 1 and 0 < fr < 25
            lifts.append((f(fr), (-35 if up else -12, 0, 0)))
            lowers.append((f(fr), (55 if up else 22, 0, 0)))
        c.rot(s + "UpperLeg", lifts)
        c.rot(s + "LowerLeg", lowers)
    return c


def roll(name, twist):
    """A 0.7 s forward tumble: tuck, over the shoulders, back on the feet."""
    L = 0.7
    c = Clip(name, L, False)
    ts = [0, 0.08, 0.18, 0.3, 0.42, 0.54, 0.62, 0.7]
    ang = [0, 20, 90, 180, 270, 340, 360, 360]
    c.rot("Hips", [(t, (a, twist * math.sin(math.pi * t / L), 0)) for t, a in zip(ts, ang)])
    drop = [0, -0.15, -0.4, -0.45, -0.4, -0.2, -0.05, 0]
    c.pos("Hips", [(t, (0, d, 0)) for t, d in zip(ts, drop)])
    tuck = lambda t: math.sin(math.pi * min(1, t / 0.6)) if t < 0.6 else 0
    c.rot("Spine", [(t, (35 * tuck(t), 0, 0)) for t in ts])
    c.rot("Chest", [(t, (25 * tuck(t), 0, 0)) for t in ts])
    c.rot("Head", [(t, (30 * tuck(t), 0, 0)) for t in ts])
    for left in (True, False):
        s = "Left" if left else "Right"
        c.rot(s + "UpperLeg", [(t, side(left, -110 * tuck(t), 0, 8 * tuck(t))) for t in ts])
        c.rot(s + "LowerLeg", [(t, (130 * tuck(t) + 5, 0, 0)) for t in ts])
        c.rot(s + "UpperArm", [(t, side(left, -70 * tuck(t), 0, 20 * tuck(t) + 8)) for t in ts])
        c.rot(s + "LowerArm", [(t, (-90 * tuck(t) - 10, 0, 0)) for t in ts])
    return c


def cut_tree():
    """A two-handed chop from over the right shoulder; upper body only so the legs keep walking."""
    L = 0.6
    c = Clip("CutTreeAnim", L, False)
    ts = [0, 0.15, 0.26, 0.32, 0.45, 0.6]
    c.rot("Spine", list(zip(ts, [(0, 0, 0), (-8, 30, -5), (20, -25, 5), (25, -30, 5), (10, -10, 0), (0, 0, 0)])))
    c.rot("Chest", list(zip(ts, [(0, 0, 0), (-6, 20, 0), (15, -20, 0), (18, -22, 0), (6, -6, 0), (0, 0, 0)])))
    c.rot("Head", list(zip(ts, [(0, 0, 0), (-10, -25, 0), (10, 20, 0), (12, 22, 0), (4, 5, 0), (0, 0, 0)])))
    c.rot("RightUpperArm", list(zip(ts, [(0, 0, 8), (-150, 0, 40), (-60, 0, -10), (-40, 0, -20), (-30, 0, 0), (0, 0, 8)])))
    c.rot("RightLowerArm", list(zip(ts, [(-10, 0, 0), (-70, 0, 0), (-10, 0, 0), (-5, 0, 0), (-30, 0, 0), (-12, 0, 0)])))
    c.rot("LeftUpperArm", list(zip(ts, [(0, 0, -8), (-140, 0, 10), (-70, 0, 30), (-55, 0, 35), (-30, 0, 10), (0, 0, -8)])))
    c.rot("LeftLowerArm", list(zip(ts, [(-10, 0, 0), (-80, 0, 0), (-20, 0, 0), (-10, 0, 0), (-30, 0, 0), (-12, 0, 0)])))
    return c


def dizzy():
    c = Clip("DizzyAnim", 1.6, True)
    c.wave("Hips", (0, 0, 0), (0, 0, 4), 0.0)
    c.wave("Hips", (4, 0, 0), (3, 0, 0), 0.25)
    c.wave("Spine", (8, 0, 0), (4, 0, 6), 0.1)
    c.wave("Chest", (6, 0, 0), (4, 0, 8), 0.2)
    c.wave("Neck", (10, 0, 0), (8, 0, 10), 0.35)
    c.wave("Head", (12, 0, 0), (14, 10, 16), 0.5)
    for left in (True, False):
        s = "Left" if left else "Right"
        ph = 0 if left else 0.5
        c.wave(s + "UpperArm", side(left, 10, 0, 18), side(left, 12, 0, 10), ph)
        c.wave(s + "LowerArm", (-20, 0, 0), (10, 0, 0), ph + 0.2)
        c.wave(s + "UpperLeg", side(left, -14, 0, 4), (6, 0, 3), ph)
        c.wave(s + "LowerLeg", (22, 0, 0), (8, 0, 0), ph)
    return c


def hit_reaction():
    L = 0.8
    c = Clip("HitReactionAnim", L, False)
    ts = [0, 0.08, 0.2, 0.45, 0.8]
    c.pos("Hips", list(zip(ts, [(0, 0, 0), (0, -0.04, -0.12), (0, -0.08, -0.18), (0, -0.04, -0.08), (0, 0, 0)])))
    c.rot("Hips", list(zip(ts, [(0, 0, 0), (-8, 5, 0), (-10, 8, 0), (-4, 3, 0), (0, 0, 0)])))
    c.rot("Spine", list(zip(ts, [(0, 0, 0), (-18, 0, 4), (-22, 0, 6), (-6, 0, 2), (0, 0, 0)])))
    c.rot("Chest", list(zip(ts, [(0, 0, 0), (-15, 5, 0), (-12, 8, 0), (-4, 2, 0), (0, 0, 0)])))
    c.rot("Head", list(zip(ts, [(0, 0, 0), (-30, 10, 8), (-18, 12, 6), (-5, 4, 0), (0, 0, 0)])))
    for left in (True, False):
        s = "Left" if left else "Right"
        c.rot(s + "UpperArm", list(zip(ts, [side(left, 0, 0, 8), side(left, -60, 0, 60), side(left, -40, 0, 70),
                                            side(left, -15, 0, 25), side(left, 0, 0, 8)])))
        c.rot(s + "LowerArm", list(zip(ts, [(-10, 0, 0), (-40, 0, 0), (-60, 0, 0), (-30, 0, 0), (-12, 0, 0)])))
        c.rot(s + "UpperLeg", list(zip(ts, [(0, 0, 0), (-20 if left else 15, 0, 0), (-25 if left else 20, 0, 0), (-8, 0, 0), (0, 0, 0)])))
        c.rot(s + "LowerLeg", list(zip(ts, [(0, 0, 0), (25, 0, 0), (30, 0, 0), (10, 0, 0), (0, 0, 0)])))
    return c


def kick_to_the_groin():
    L = 1.4
    c = Clip("KickToTheGroinAnim", L, False)
    ts = [0, 0.1, 0.3, 0.55, 0.8, 1.05, 1.4]
    c.pos("Hips", list(zip(ts, [(0, 0, 0), (0, 0.08, 0), (0, -0.12, -0.05), (0, -0.18, -0.05), (0, -0.15, 0), (0, -0.06, 0), (0, 0, 0)])))
    c.rot("Spine", list(zip(ts, [(0, 0, 0), (-10, 0, 0), (35, 0, 0), (40, 0, 5), (38, 0, -5), (15, 0, 0), (0, 0, 0)])))
    c.rot("Chest", list(zip(ts, [(0, 0, 0), (-8, 0, 0), (25, 0, 0), (28, 0, 0), (25, 0, 0), (10, 0, 0), (0, 0, 0)])))
    c.rot("Head", list(zip(ts, [(0, 0, 0), (-25, 0, 0), (-10, 0, 0), (-20, 0, 10), (-20, 0, -10), (-8, 0, 0), (0, 0, 0)])))
    for left in (True, False):
        s = "Left" if left else "Right"
        c.rot(s + "UpperArm", list(zip(ts, [side(left, 0, 0, 8), side(left, -20, 0, 40), side(left, -35, 0, -12),
                                            side(left, -38, 0, -15), side(left, -35, 0, -12), side(left, -15, 0, 0), side(left, 0, 0, 8)])))
        c.rot(s + "LowerArm", list(zip(ts, [(-10, 0, 0), (-30, 0, 0), (-25, 0, 0), (-20, 0, 0), (-25, 0, 0), (-20, 0, 0), (-12, 0, 0)])))
        # Knees clamp together.
        c.rot(s + "UpperLeg", list(zip(ts, [(0, 0, 0), side(left, -10, 0, 0), side(left, -30, 0, -12), side(left, -35, 0, -14),
                                            side(left, -30, 0, -12), side(left, -12, 0, -4), (0, 0, 0)])))
        c.rot(s + "LowerLeg", list(zip(ts, [(0, 0, 0), (10, 0, 0), (40, 0, 0), (50, 0, 0), (45, 0, 0), (15, 0, 0), (0, 0, 0)])))
    return c


def clips():
    out = [idle(), run("RunAnim", "forward"), run("RunBackward", "backward"), run("StrafeLeft", "left"),
           run("StrafeRight", "right"), throw("ThrowAnim360+", True), throw("ThrowAnim360-", False),
           roll("RollAnimationLeft", 0), roll("RollAnimationRight", 25), roll("RollAnim", -15), cut_tree(), dizzy(),
           hit_reaction(), kick_to_the_groin()]
    for c in out:
        c.save()


# ---- controllers ----

MOVES = {"IsFrowardMove": "RunForward", "IsBackwardMove": "RunBackward", "IsStrafeLeft": "StrafeLeft",
         "IsStrafeRight": "StrafeRight"}


def controller(name, speed=1.0, actions_layer=True, giant=False, figure=False):
    params = [{"name": p, "type": "Bool", "default": False} for p in MOVES]
    params.append({"name": "ThrowAnimationSpeedMul", "type": "Float", "default": 1})

    def st(n, clip=None, **kw):
        s = {"name": n}
        if clip:
            s["clip"] = clip
        if speed != 1 and clip:
            s["speed"] = round(speed * kw.pop("speed", 1), 3)
        s.update(kw)
        return s

    def back_to_idle(frm, dur=0.15):
        return {"from": frm, "to": "Idle", "exitTime": 0.95, "duration": dur, "fixedDuration": True}

    states = [st("Idle", "Idle"), st("RunAnim", "RunAnim")]
    transitions = []
    if not figure:
        states += [st("RunForward", "RunAnim"), st("RunBackward", "RunBackward"), st("StrafeLeft", "StrafeLeft"),
                   st("StrafeRight", "StrafeRight"),
                   st("ThrowAnim360+", "ThrowAnim360+", speedParameter="ThrowAnimationSpeedMul"),
                   st("ThrowAnim360-", "ThrowAnim360-", speedParameter="ThrowAnimationSpeedMul"),
                   st("HitReactionAnim", "HitReactionAnim"), st("DizzyAnim", "DizzyAnim")]
        if giant:
            states.append(st("KickToTheGroinAnim", "KickToTheGroinAnim"))
        # Locomotion: each movement bool leads to its run from idle or from another run, and all
        # four off lead back to idle.
        loco = ["Idle"] + list(MOVES.values())
        for frm in loco:
            for p, to in MOVES.items():
                if to != frm:
                    transitions.append({"from": frm, "to": to, "duration": 0.12, "fixedDuration": True,
                                        "conditions": [{"parameter": p, "mode": "If"}]})
            if frm != "Idle":
                transitions.append({"from": frm, "to": "Idle", "duration": 0.15, "fixedDuration": True,
                                    "conditions": [{"parameter": p, "mode": "IfNot"} for p in MOVES]})
        for s in ["ThrowAnim360+", "ThrowAnim360-", "HitReactionAnim"] + (["KickToTheGroinAnim"] if giant else []):
            transitions.append(back_to_idle(s))
    else:
        states.append(st("RollAnim", "RollAnim"))
        transitions.append(back_to_idle("RollAnim", 0.1))
    layers = [{"name": "Base Layer", "defaultState": "Idle", "states": states, "transitions": transitions}]
    if actions_layer:
        # Full-body actions over the locomotion; its empty Idle lets layer 0 show through.
        a_states = [{"name": "Idle"},
                    st("ThrowAnim360+", "ThrowAnim360+", speedParameter="ThrowAnimationSpeedMul"),
                    st("ThrowAnim360-", "ThrowAnim360-", speedParameter="ThrowAnimationSpeedMul"),
                    st("RollAnimationLeft", "RollAnimationLeft"), st("RollAnimationRight", "RollAnimationRight"),
                    st("CutTreeAnim", "CutTreeAnim", tag="CutTreeAnimTag"), st("HitReactionAnim", "HitReactionAnim"),
                    st("DizzyAnim", "DizzyAnim")]
        if giant:
            a_states.append(st("KickToTheGroinAnim", "KickToTheGroinAnim"))
        a_trans = [back_to_idle(s["name"], 0.12) for s in a_states[1:] if s["name"] != "DizzyAnim"]
        layers.append({"name": "Actions", "weight": 1, "blending": "Override", "defaultState": "Idle",
                       "states": a_states, "transitions": a_trans})
    write("controllers", name, {"parameters": params, "layers": layers})


def controllers():
    controller("Hero")
    controller("Enemy")
    controller("Bot", speed=1.1)
    controller("Giant", speed=0.75, giant=True)
    controller("GrowFigure", actions_layer=False, figure=True)


# ---- avatars ----

MATERIALS = {
    "skin_light": "#f2c9a0", "skin_tan": "#d9a066", "skin_dark": "#8d5a3b", "skin_ogre": "#7fb24a",
    "eyes_dark": "#161616", "brows_dark": "#2b1a10", "hair_brown": "#6b3e1f", "hair_blond": "#f0c74a",
    "shirt_blue": "#2f7de1", "jeans": "#2d3e66", "shoes_white": "#f4f4f4",
    "ninja_black": "#24262b", "headband_red": "#e0312b",
    "cowboy_red": "#c0392b", "hat_brown": "#7a4a21", "boots_brown": "#5b3a1a",
    "king_purple": "#7d3cc8", "cape_red": "#b3122e",
    "punk_black": "#1b1b1b", "mohawk_green": "#39e639", "shorts_olive": "#5e6b3a",
    "astro_white": "#eef2f7", "visor_blue": "#2a3d66",
    "enemy_red": "#d63c3c", "trousers_grey": "#55585e",
    "pirate_white": "#f3efe6", "pirate_blue": "#24466b", "bandana_red": "#cc2a36",
    "viking_fur": "#8b6a4a", "steel": "#9aa3ad", "horn": "#efe8d0", "beard_orange": "#e07b1f",
    "robot_grey": "#8795a3", "robot_dark": "#3c4650", "antenna_red": "#ff3b30",
    "bot_yellow": "#f7d21c", "bot_black": "#262626",
    "loincloth_brown": "#6d4c2f", "tusk": "#fffbe8",
}
GLOWING = {"gold": ("#f2c230", "#4a3500"), "figure_gold": ("#ffcf3f", "#5a3f00")}
# The giant's face (its texture changes with its mood) and the rocks it throws.
TEXTURED = {"giant_face": ("#7fb24a", "face"), "giant_rock": ("#8a8178", "noise")}
# The finisher's backdrop, its ice and the special throwable that shatters it.
FATALITY = {"ice": {"color": "#A8E6FFB0", "transparent": True},
            "fatality_floor": {"color": "#2B3A5A", "texture": "checker"},
            "fatality_wall": {"color": "#1E1530", "texture": "noise"},
            "fatality_glow": {"color": "#4FC3FF", "emission": "#1A6A99"},
            "ice_breaker": {"color": "#FFE14D", "emission": "#A07000"}}


def materials():
    for n, c in MATERIALS.items():
        write("materials", n, {"color": c})
    for n, (c, e) in GLOWING.items():
        write("materials", n, {"color": c, "emission": e})
    for n, (c, t) in TEXTURED.items():
        write("materials", n, {"color": c, "texture": t})
    for n, m in FATALITY.items():
        write("materials", n, m)


def P(name, bone, mesh, mat, pos, scale, rot=(0, 0, 0)):
    return {"name": name, "bone": bone, "mesh": mesh, "material": mat, "position": list(pos), "rotation": list(rot),
            "scale": list(scale)}


def hair_short(mat):
    return [P("Hair", "Head", "Sphere", mat, (0, 0.21, -0.025), (0.35, 0.25, 0.35))]


def brows(mat, angry=False):
    a = 14 if angry else -4
    return [P("LeftBrow", "Head", "Cube", mat, (-0.058, 0.22, 0.15), (0.085, 0.02, 0.02), (0, 0, -a)),
            P("RightBrow", "Head", "Cube", mat, (0.058, 0.22, 0.15), (0.085, 0.02, 0.02), (0, 0, a))]


def avatar(name, top, bottom, shoes, skin="skin_light", sleeves="Short", trousers="Long", parts=(), height=1.8,
           proportions=None, ragdoll=True, mass=60, eyes=True):
    a = {"height": height}
    if proportions:
        a["proportions"] = proportions
    a["materials"] = {"skin": skin, "top": top, "bottom": bottom, "shoes": shoes}
    if eyes:
        a["materials"]["eyes"] = "eyes_dark"
    a["sleeves"] = sleeves
    a["trousers"] = trousers
    a["parts"] = list(parts)
    if ragdoll:
        a["ragdoll"] = {"mass": mass}
    write("avatars", name, a)


def avatars():
    # Hero skins: each has its own colours and a head piece you can tell from across the arena.
    avatar("hero_default", "shirt_blue", "jeans", "shoes_white", parts=hair_short("hair_brown") + brows("brows_dark"))
    avatar("hero_ninja", "ninja_black", "ninja_black", "ninja_black", sleeves="Long", parts=[
        P("Hood", "Head", "Sphere", "ninja_black", (0, 0.17, -0.02), (0.36, 0.36, 0.35)),
        P("Mask", "Head", "Sphere", "ninja_black", (0, 0.09, 0.03), (0.34, 0.14, 0.33)),
        P("Headband", "Head", "Sphere", "headband_red", (0, 0.23, 0), (0.375, 0.06, 0.375)),
        P("HeadbandTail", "Head", "Cube", "headband_red", (0.05, 0.2, -0.2), (0.04, 0.03, 0.16), (30, 20, 0)),
        P("Belt", "Hips", "Sphere", "headband_red", (0, 0.07, 0), (0.36, 0.07, 0.26))])
    avatar("hero_cowboy", "cowboy_red", "jeans", "boots_brown", skin="skin_tan", parts=hair_short("hair_brown") + [
        P("HatBrim", "Head", "Sphere", "hat_brown", (0, 0.27, 0), (0.62, 0.05, 0.56)),
        P("HatCrown", "Head", "Sphere", "hat_brown", (0, 0.34, 0), (0.3, 0.2, 0.3)),
        P("Neckerchief", "Neck", "Sphere", "headband_red", (0, 0.0, 0.03), (0.16, 0.07, 0.14))] + brows("brows_dark"))
    avatar("hero_king", "king_purple", "king_purple", "boots_brown", sleeves="Long", parts=hair_short("hair_blond") + [
        P("Crown", "Head", "Sphere", "gold", (0, 0.31, 0), (0.3, 0.12, 0.3)),
        P("CrownJewel", "Head", "Sphere", "cape_red", (0, 0.31, 0.15), (0.05, 0.05, 0.03)),
        P("CrownSpikeL", "Head", "Cube", "gold", (-0.09, 0.38, 0.08), (0.04, 0.07, 0.04), (0, 45, 0)),
        P("CrownSpikeM", "Head", "Cube", "gold", (0, 0.39, 0.12), (0.04, 0.08, 0.04), (0, 45, 0)),
        P("CrownSpikeR", "Head", "Cube", "gold", (0.09, 0.38, 0.08), (0.04, 0.07, 0.04), (0, 45, 0)),
    ] + [
        # The cape: two panels that overlap behind the neck, narrower than the shoulders there, and
        # fan out down the thighs, tilted away from the back.
        P("Cape" + side, "Chest", "Cube", "cape_red", (x * 0.06, -0.15, -0.16), (0.24, 0.66, 0.03), (8, 0, x * 10))
        for side, x in (("L", -1), ("R", 1))])
    avatar("hero_punk", "punk_black", "shorts_olive", "boots_brown", sleeves="None", trousers="Shorts", parts=[
        P("Mohawk%d" % i, "Head", "Cube", "mohawk_green", (0, 0.33 - abs(i - 1.5) * 0.015, 0.11 - i * 0.07),
          (0.04, 0.13 - abs(i - 1.5) * 0.02, 0.075), (-15 + 10 * i, 0, 0)) for i in range(4)] + brows("brows_dark", True))
    avatar("hero_astronaut", "astro_white", "astro_white", "astro_white", sleeves="Long", parts=[
        P("Helmet", "Head", "Sphere", "astro_white", (0, 0.16, 0), (0.42, 0.42, 0.42)),
        P("Visor", "Head", "Sphere", "visor_blue", (0, 0.17, 0.12), (0.3, 0.22, 0.22)),
        P("Backpack", "Chest", "Cube", "astro_white", (0, 0.1, -0.18), (0.32, 0.36, 0.14)),
        P("Badge", "Chest", "Sphere", "headband_red", (-0.1, 0.16, 0.14), (0.06, 0.06, 0.02))])
    # Enemy skins: warm, rougher looks, angry brows.
    avatar("enemy_default", "enemy_red", "trousers_grey", "boots_brown", skin="skin_tan",
           parts=brows("brows_dark", True) + [P("Beard", "Head", "Sphere", "brows_dark", (0, 0.06, 0.1), (0.24, 0.14, 0.16))])
    avatar("enemy_pirate", "pirate_white", "pirate_blue", "boots_brown", parts=brows("brows_dark", True) + [
        P("Bandana", "Head", "Sphere", "bandana_red", (0, 0.25, -0.01), (0.36, 0.17, 0.36)),
        P("BandanaKnot", "Head", "Sphere", "bandana_red", (0, 0.2, -0.18), (0.08, 0.08, 0.06)),
        P("EyePatch", "Head", "Sphere", "eyes_dark", (0.058, 0.177, 0.148), (0.08, 0.08, 0.03)),
        P("PatchStrap", "Head", "Sphere", "eyes_dark", (0, 0.2, 0), (0.352, 0.02, 0.352), (0, 0, -18)),
        P("Sash", "Hips", "Sphere", "bandana_red", (0, 0.08, 0), (0.36, 0.08, 0.26))])
    avatar("enemy_viking", "viking_fur", "trousers_grey", "boots_brown", skin="skin_light", sleeves="None", parts=[
        P("Helmet", "Head", "Sphere", "steel", (0, 0.25, 0), (0.37, 0.22, 0.37)),
        P("LeftHorn", "Head", "Capsule", "horn", (-0.2, 0.33, 0), (0.05, 0.08, 0.05), (0, 0, 45)),
        P("RightHorn", "Head", "Capsule", "horn", (0.2, 0.33, 0), (0.05, 0.08, 0.05), (0, 0, -45)),
        P("Beard", "Head", "Sphere", "beard_orange", (0, 0.04, 0.1), (0.26, 0.2, 0.17))] + brows("beard_orange", True))
    avatar("enemy_robot", "robot_grey", "robot_dark", "robot_dark", skin="robot_grey", sleeves="Long", parts=[
        P("Antenna", "Head", "Capsule", "robot_dark", (0, 0.37, 0), (0.025, 0.06, 0.025)),
        P("AntennaTip", "Head", "Sphere", "antenna_red", (0, 0.45, 0), (0.06, 0.06, 0.06)),
        P("Jaw", "Head", "Cube", "robot_dark", (0, 0.06, 0.1), (0.2, 0.06, 0.12)),
        P("ChestLight", "Chest", "Sphere", "antenna_red", (0, 0.14, 0.14), (0.07, 0.07, 0.03))])
    avatar("bot", "bot_yellow", "bot_black", "bot_black", skin="bot_yellow", sleeves="Long", parts=[
        P("VisorBand", "Head", "Sphere", "bot_black", (0, 0.18, 0.02), (0.345, 0.07, 0.345)),
        P("ChestMark", "Chest", "Sphere", "bot_black", (0, 0.14, 0.135), (0.1, 0.1, 0.02))])
    # The giant: a huge green brute with tusks, bare-chested in a loincloth. Its face is a textured
    # shell over the head, so that the giant can look angry and dead.
    head = 0.34 * 0.9
    avatar("giant", "skin_ogre", "loincloth_brown", "loincloth_brown", skin="skin_ogre", sleeves="None",
           trousers="Shorts", height=4.6, mass=400, eyes=False,
           proportions={"girth": 1.45, "shoulders": 1.15, "head": 0.9, "limbs": 1.6, "legs": 0.9, "arms": 1.1},
           parts=[
               P("Face", "Head", "Sphere", "giant_face", (0, round(head * 0.45, 4), 0.004),
                 (round(head * 0.96, 4), round(head * 1.01, 4), round(head * 0.96, 4))),
               P("LeftTusk", "Head", "Capsule", "tusk", (-0.06, 0.07, 0.14), (0.03, 0.04, 0.03), (-10, 0, 15)),
               P("RightTusk", "Head", "Capsule", "tusk", (0.06, 0.07, 0.14), (0.03, 0.04, 0.03), (-10, 0, -15)),
               P("Belt", "Hips", "Sphere", "boots_brown", (0, 0.08, 0), (0.52, 0.08, 0.38))])
    # The grow figure: a small round golden fellow.
    avatar("grow_figure", "figure_gold", "figure_gold", "figure_gold", skin="figure_gold", sleeves="Long",
           height=1.15, ragdoll=False, proportions={"girth": 1.35, "head": 1.25, "legs": 0.8, "limbs": 1.3},
           parts=[P("Tuft", "Head", "Sphere", "figure_gold", (0, 0.36, 0), (0.08, 0.12, 0.08))])


def main():
    clips()
    controllers()
    materials()
    avatars()


if __name__ == "__main__":
    main()
