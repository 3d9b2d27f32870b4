#!/usr/bin/env python3
"""Keeps and ranks stage candidates by the solver's figures, and tunes star thresholds.

    stage_pick.py pick --dump cands.dump --cands DIR --out DIR2 --first 11 --count 90
        keeps the candidates the solver proved (three stars by the best plan, never won
        without a tap, nothing undecided or slow to settle, inside the sides, resting on the
        iron bar), the ones the naive plan does not clear first, and writes them to DIR2 as
        NNN.json from --first on, easiest (highest win share) first.
    stage_pick.py ship --dump cands.dump --stages DIR2 --out DIR3
        the shipped hundred: the first ten as they are, then the proven rest easiest first,
        every index of the endless sets given a stage that rests on the iron bar, numbered
        anew with their solutions.json entries and the dump.
    stage_pick.py tune --dump stages.dump --stages DIR [--stage 11-100]
        sets star2water and star3water of each stage from the water of its sampled wins, so
        that 1-, 2- and 3-star wins all occur, the best plan keeps three stars and the
        naive plan does not get them. The stars in DIR/solutions.json are counted again
        from the same water (the two thresholds change no play: star1water, the loss line,
        stays); stage_solver --replay then confirms them.
    stage_pick.py renumber --stages DIR --move 34:32,37:33,32:34
        moves stages to other numbers (the moves must only permute the numbers named): the
        files, their stageName, their solutions.json entries and their cups' keys in
        cup_plans.json go along. Replay afterwards: a stage moved into an endless set must
        rest on the iron bar (stage_solver --stage N --taps ... --endless).
    stage_pick.py profiles --dump full.dump --stages DIR [--stage 1-100]
        replaces the difficulty profile of each stage in DIR/solutions.json (win share, stars
        of the sampled wins, the naive plan, fewest taps, undecided and slow plans) with the
        dump's, and keeps its recorded best plan: the replay and every cup's proof rest on it.
        A stage whose recorded plan no longer earns its stars is named and left alone (search
        it again with stage_solver --stage N --write). Then stage_solver --table-only.
"""
import argparse
import json
import os
import re


def proven(r):
    # The best plan keeps enough for three stars once they are tuned (never below 85).
    return (r["water"] >= 86 and not r["zeroTapsWin"] and r["undecided"] == 0 and
            r["maxSide"] <= 2.9 and r.get("endless", True) is not False and
            r["fewestTaps"] >= 1 and r["winShare"] > 0)


def naive_short(r):
    # Lost, or won with clearly less than the best plan keeps: tuning leaves it short.
    return r.get("naiveWater", -1) < 0 or r["naiveWater"] < r["water"] - 5


def write_entries(path, entries):
    """solutions.json and cup_plans.json: one entry a line, keys in order, as the solver writes."""
    with open(path, "w") as f:
        f.write("{\n" + ",\n".join('  "%s": %s' % (k, json.dumps(v, separators=(",", ":")))
                                     for k, v in sorted(entries.items())) + "\n}\n")


def load_dump(path):
    return [json.loads(line) for line in open(path) if line.strip()]


def set_field(text, key, value):
    new, n = re.subn(r'"%s":\s*-?\d+' % key, '"%s": %d' % (key, value), text, count=1)
    if n == 0:
        new = text.replace("{", '{\n  "%s": %d,' % (key, value), 1)
    return new


def thresholds(r, star1):
    w = sorted(r.get("winWater", []))
    best = r["water"]
    naive = r.get("naiveWater", -1)
    if len(w) >= 5:
        star3 = w[int(0.7 * (len(w) - 1))]
        star2 = w[int(0.3 * (len(w) - 1))]
    else:
        star3, star2 = 95, 70
    star3 = max(85, min(best, star3))
    if 0 <= naive < best and naive >= star3:
        star3 = naive + 1  # the naive plan stops short of three stars
    star3 = min(star3, best)
    star2 = max(star1 + 5, min(star2, star3 - 4))
    return star2, star3


def cmd_pick(a):
    rows = [r for r in load_dump(a.dump) if proven(r)]
    naive_full = sorted((r for r in rows if not naive_short(r)), key=lambda r: -r["winShare"])
    rest = [r for r in rows if naive_short(r)]
    # Mostly stages the naive plan cannot clear; a few where only the careful plan keeps it all.
    keep = rest[: a.count]
    if len(keep) < a.count:
        keep += naive_full[: a.count - len(keep)]
    keep.sort(key=lambda r: -r["winShare"])
    os.makedirs(a.out, exist_ok=True)
    ideas = json.load(open(os.path.join(a.cands, "ideas.json")))
    picked = {}
    for k, r in enumerate(keep):
        n = a.first + k
        text = open(os.path.join(a.cands, "%03d.json" % r["stage"])).read()
        text = re.sub(r'"stageName":\s*"[^"]*"', '"stageName": "%d"' % n, text, count=1)
        open(os.path.join(a.out, "%03d.json" % n), "w").write(text)
        picked[n] = {"from": r["stage"], "ideas": ideas.get(str(r["stage"]), ""), "winShare": r["winShare"],
                     "naiveWater": r.get("naiveWater", -1)}
    json.dump(picked, open(os.path.join(a.out, "picked.json"), "w"), indent=0)
    print("%d proven, %d kept (%d nearly cleared by the naive plan)" %
          (len(rows), len(keep), sum(1 for r in keep if not naive_short(r))))


def stars_of(water, star1, star2, star3):
    if water < star1:
        return 0
    return 1 + (water >= star2) + (water >= star3)


ENDLESS_SETS = [[0, 1, 2, 3, 4, 5, 6, 7, 9], [10, 11, 14, 15, 16, 17, 18], [20, 21, 22, 24, 25, 26, 27, 28],
                [32, 33, 34, 37, 38, 39], [41, 42, 43, 45, 46, 48, 49], [50, 53, 54, 56, 57, 58],
                [60, 61, 62, 65, 66, 67, 68, 69], [70, 71, 72, 73, 75, 76, 77, 78, 79],
                [80, 81, 83, 84, 85, 86, 87, 88, 89], [90, 91, 92, 93, 94, 95, 97, 98, 99]]


def cmd_ship(a):
    """The shipped set: the first --keep stages as they are, then the proven rest, easiest
    first, each endless set's index given a stage that rests on the iron bar; stage files,
    solutions.json entries and the dump numbered anew."""
    rows = {r["stage"]: r for r in load_dump(a.dump)}
    sol = json.load(open(os.path.join(a.stages, "solutions.json")))
    # Any proven stage may ship; one that does not rest on the iron bar only where no
    # endless set draws it; one never won by a sampled plan only as a chapter's hardest.
    def shippable(r):
        return (r["water"] >= 86 and not r["zeroTapsWin"] and r["undecided"] == 0 and
                r.get("slowSettles", 0) == 0 and r["maxSide"] <= 2.9 and r["fewestTaps"] >= 1)
    rest = [r for n, r in rows.items() if n > a.keep and shippable(r)]
    # Stages the naive plan clears first only when there are places left.
    rest.sort(key=lambda r: (not (r.get("naiveWater", -1) < 0 or r["naiveWater"] < r["water"] - 1), -r["winShare"]))
    need = a.count - a.keep
    if len(rest) < need:
        raise SystemExit("only %d proven stages for %d places" % (len(rest), need))
    rest = sorted(rest[:need], key=lambda r: -r["winShare"])
    in_sets = {i for s in ENDLESS_SETS for i in s}
    order = [rows[n] for n in range(1, a.keep + 1)] + rest
    # A stage that does not rest on the bar swaps with the next one outside the sets.
    for i in range(a.keep, len(order)):
        if i in in_sets and order[i].get("endless") is False:
            near = sorted(range(a.keep, len(order)), key=lambda j: abs(j - i))
            for j in near:
                if j not in in_sets and order[j].get("endless") is not False:
                    order[i], order[j] = order[j], order[i]
                    break
    os.makedirs(a.out, exist_ok=True)
    out_sol, dump = {}, []
    for i, r in enumerate(order):
        n = i + 1
        text = open(os.path.join(a.stages, "%03d.json" % r["stage"])).read()
        if n > a.keep:
            text = re.sub(r'"stageName":\s*"[^"]*"', '"stageName": "%d"' % n, text, count=1)
        open(os.path.join(a.out, "%03d.json" % n), "w").write(text)
        e = dict(sol["%03d" % r["stage"]])
        if i not in in_sets:
            e.pop("endless", None)
        out_sol["%03d" % n] = e
        line = dict(r)
        line["stage"] = n
        dump.append(line)
    write_entries(os.path.join(a.out, "solutions.json"), out_sol)
    with open(os.path.join(a.out, "ship.dump"), "w") as f:
        for line in dump:
            f.write(json.dumps(line) + "\n")
    bad = [i + 1 for i in range(len(order)) if i in in_sets and order[i].get("endless") is False]
    print("%d stages shipped; endless-set stages not resting on the bar: %s" % (len(order), bad or "none"))


def cmd_tune(a):
    lo, hi = (int(v) for v in a.stage.split("-"))
    sol_path = os.path.join(a.stages, "solutions.json")
    sol = json.load(open(sol_path))
    for r in load_dump(a.dump):
        n = r["stage"]
        if not lo <= n <= hi:
            continue
        path = os.path.join(a.stages, "%03d.json" % n)
        text = open(path).read()
        m = re.search(r'"star1water":\s*(\d+)', text)
        star1 = int(m.group(1)) if m else 30
        star2, star3 = thresholds(r, star1)
        text = set_field(set_field(text, "star2water", star2), "star3water", star3)
        open(path, "w").write(text)
        e = sol.get("%03d" % n)
        if e is not None:
            e["stars"] = stars_of(r["water"], star1, star2, star3)
            counts = [r["sampledStars"][0], 0, 0, 0]
            for w in r.get("winWater", []):
                counts[max(1, stars_of(w, star1, star2, star3))] += 1
            e["sampledStars"] = counts
            if r.get("naiveWater", -1) >= 0:
                e["naiveStars"] = stars_of(r["naiveWater"], star1, star2, star3)
        print("%03d: %d / %d / %d  (best %d, naive %d, %d wins)" %
              (n, star1, star2, star3, r["water"], r.get("naiveWater", -1), len(r.get("winWater", []))))
    write_entries(sol_path, sol)


def cmd_renumber(a):
    moves = {}
    for part in a.move.split(","):
        src, dst = (int(v) for v in part.split(":"))
        moves[src] = dst
    if sorted(moves) != sorted(moves.values()):
        raise SystemExit("the moves must permute the numbers they name: %s" % a.move)
    texts = {}
    for src in moves:
        texts[src] = open(os.path.join(a.stages, "%03d.json" % src)).read()
    for src, dst in moves.items():
        text = re.sub(r'"stageName":\s*"%d"' % src, '"stageName": "%d"' % dst, texts[src], count=1)
        open(os.path.join(a.stages, "%03d.json" % dst), "w").write(text)

    def key_of(k):
        n = int(k[:3])
        return "%03d%s" % (moves.get(n, n), k[3:])

    in_sets = {i + 1 for s in ENDLESS_SETS for i in s}
    for name in ("solutions.json", "cup_plans.json"):
        path = os.path.join(a.stages, name)
        if not os.path.exists(path):
            continue
        data = json.load(open(path))
        moved = {key_of(k): v for k, v in data.items()}
        if name == "solutions.json":
            # The iron-bar mark belongs to the endless sets' numbers only.
            for src, dst in moves.items():
                if dst not in in_sets:
                    moved["%03d" % dst].pop("endless", None)
        write_entries(path, moved)
    for src, dst in sorted(moves.items(), key=lambda m: m[1]):
        note = " (endless set: check the iron bar)" if dst in in_sets and src not in in_sets else ""
        print("moved %d -> %d%s" % (src, dst, note))


PROFILE = ("fewestTaps", "maxSettle", "naiveStars", "naiveWater", "played", "sampled",
           "sampledStars", "slowSettles", "undecided", "winShare", "zeroTapsWin")


def cmd_profiles(a):
    lo, hi = (int(v) for v in a.stage.split("-"))
    sol_path = os.path.join(a.stages, "solutions.json")
    sol = json.load(open(sol_path))
    done = 0
    for r in load_dump(a.dump):
        n = r["stage"]
        e = sol.get("%03d" % n)
        if not lo <= n <= hi or e is None:
            continue
        if r["stars"] < e["stars"]:
            print("%03d: the search found no plan with the recorded %d stars (best %d): left as it is" %
                  (n, e["stars"], r["stars"]))
            continue
        for k in PROFILE:
            if k in r:
                e[k] = r[k]
        done += 1
    write_entries(sol_path, sol)
    print("%d profiles replaced" % done)


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="cmd", required=True)
    p = sub.add_parser("pick")
    p.add_argument("--dump", required=True)
    p.add_argument("--cands", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--first", type=int, default=11)
    p.add_argument("--count", type=int, default=90)
    h = sub.add_parser("ship")
    h.add_argument("--dump", required=True)
    h.add_argument("--stages", required=True)
    h.add_argument("--out", required=True)
    h.add_argument("--keep", type=int, default=10)
    h.add_argument("--count", type=int, default=100)
    t = sub.add_parser("tune")
    t.add_argument("--dump", required=True)
    t.add_argument("--stages", required=True)
    t.add_argument("--stage", default="1-1000")
    r = sub.add_parser("renumber")
    r.add_argument("--stages", required=True)
    r.add_argument("--move", required=True, help="OLD:NEW pairs, comma separated")
    f = sub.add_parser("profiles")
    f.add_argument("--dump", required=True)
    f.add_argument("--stages", required=True)
    f.add_argument("--stage", default="1-1000")
    a = ap.parse_args()
    {"pick": cmd_pick, "ship": cmd_ship, "tune": cmd_tune, "renumber": cmd_renumber,
     "profiles": cmd_profiles}[a.cmd](a)


if __name__ == "__main__":
    main()
