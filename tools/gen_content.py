#!/usr/bin/env python3
"""Writes all generated content, content/generated/, by running every generator in order (a later one
reads what an earlier one wrote: the shop draws its pictures from the avatars, the reward screens
take the shop's canvas):

    python3 tools/gen_content.py            # regenerate content/generated/
    python3 tools/gen_content.py --check    # regenerate into a temporary folder, name what differs

Edit a generator (or the hand-written content it reads) and run this; never edit content/generated/.
--check exits 1 when the committed files are stale, missing or left over from a generator that no
longer writes them."""
import argparse
import contextlib
import filecmp
import importlib
import io
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_files  # noqa: E402

GENERATORS = ["gen_anim_content", "gen_levels", "gen_shop", "gen_reward_screens", "gen_testers_scene"]


def generate(folder):
    content_files.set_out(folder)
    for name in GENERATORS:
        with contextlib.redirect_stdout(io.StringIO()):
            importlib.import_module(name).main()


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs)


def differences(fresh, committed):
    """Lines naming each generated file that the committed folder does not hold as the generators write it."""
    new, old = set(files_under(fresh)), set(files_under(committed)) if os.path.isdir(committed) else set()
    out = ["stale: generated/" + f for f in sorted(new & old)
           if not filecmp.cmp(os.path.join(fresh, f), os.path.join(committed, f), shallow=False)]
    out += ["missing: generated/" + f for f in sorted(new - old)]
    out += ["not written by any generator: generated/" + f for f in sorted(old - new)]
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="compare with the committed files, write nothing")
    args = parser.parse_args()
    committed = os.path.join(content_files.CONTENT, "generated")
    with tempfile.TemporaryDirectory() as tmp:
        fresh = os.path.join(tmp, "generated")
        generate(fresh)
        if args.check:
            lines = differences(fresh, committed)
            for line in lines:
                print(line)
            if lines:
                print("content/generated/ is stale: run python3 tools/gen_content.py and commit what it writes")
            return 1 if lines else 0
        shutil.rmtree(committed, ignore_errors=True)
        shutil.copytree(fresh, committed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
