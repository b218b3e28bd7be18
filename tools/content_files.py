"""Where the generators read and write. Hand-written content lives in content/; every generated file
lives in content/generated/ under the same name (the game finds both by it) and starts with the key
"generated", naming its generator. tools/gen_content.py runs the generators and may point them at
another folder (set_out) to compare what they write with what is committed."""
import json
import os

CONTENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
_out = os.path.join(CONTENT, "generated")


def set_out(folder):
    global _out
    _out = folder


def out_path(rel):
    """Where to write the generated file `rel` ("templates/Levels.json"), its folder made."""
    path = os.path.join(_out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def find(rel):
    """A content file to read by its name: the hand-written one, else what a generator wrote."""
    hand = os.path.join(CONTENT, rel)
    return hand if os.path.exists(hand) else os.path.join(_out, rel)


def marker(script):
    """The first key of every file `script` writes."""
    return {"generated": "tools/%s, do not edit: edit the script and run tools/gen_content.py" % script}


def compact(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def object_lines(o, indent):
    """An object on one line (its own keys, then its components), its children on the lines below it,
    indented."""
    own = {k: v for k, v in o.items() if k not in ("components", "children")}
    if "components" in o:
        own["components"] = o["components"]
    kids = o.get("children", [])
    if not kids:
        return " " * indent + compact(own)
    head = compact(own)[:-1] + ', "children": ['
    return "\n".join([" " * indent + head] + [object_lines(k, indent + 4) + ("," if i + 1 < len(kids) else "]}")
                                              for i, k in enumerate(kids)])


def write_scene(script, name, extends, objects=(), replace=None):
    """Writes generated/scenes/<name>.json, a scene extending `extends`: `replace` maps object paths of
    the base to the objects put in their place, `objects` are added after the base's roots."""
    lines = ["{"] + ["  %s: %s," % (json.dumps(k), json.dumps(v)) for k, v in dict(marker(script), extends=extends).items()]
    if replace:
        lines.append('  "replace": {')
        lines.append(",\n".join("    %s:\n%s" % (json.dumps(path), object_lines(o, 4)) for path, o in replace.items()))
        lines.append("  },")
    if objects:
        lines.append('  "objects": [')
        lines.append(",\n".join(object_lines(o, 4) for o in objects))
        lines.append("  ],")
    lines[-1] = lines[-1].rstrip(",")
    text = "\n".join(lines) + "\n}\n"
    json.loads(text)
    with open(out_path("scenes/%s.json" % name), "w") as f:
        f.write(text)
