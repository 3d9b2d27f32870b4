#!/usr/bin/env python3
"""Reworks a shipped stage by one building block, keeping the rest of it.

    stage_rework.py pendulum --stage content/stages/033.json --under Step --out /tmp/v/033.json
        [--angle 50] [--length 1.4] [--size 0.6] [--dx 0] [--gap 0.3] [--fall 1.3]

hangs an unbreakable pendulum under the named object (its pivot --gap below the object's
bottom, --dx to the side) and moves the goal, and everything hung below the pivot, down by
the room the pendulum swings through: the straight fall that cleared the stage in one flurry
of taps now has to wait for the pendulum to be away. --angle is where it starts (degrees from
hanging straight down; the sign picks the side).

    stage_rework.py ferry --stage content/stages/004.json --name Lift --speed 0.3 [--width 2.0]
        [--from -1.5] [--to 1.2] [--out FILE]

changes a floating platform's pace, width and way points (a slower, wider ferry gives a new
player more than one moment to drop the cup on it and off it).

    stage_rework.py goal --stage FILE --width 2.2 [--x 1.4] [--dy 0.8] [--friction 1.0] [--out FILE]

widens (or narrows) the goal and may move it sideways or up (--dy, negative for down); a
post sunk into it and its balloon move along. A cup that something spun lands before it
turns past its balance on a goal raised nearer the spin (it settles at once instead of
rocking on one corner for seconds); a grippy top (--friction) stops a cup landing on the
goal's end from sliding to the edge and balancing there.

    stage_rework.py stretch --stage FILE --by 1.8 [--out FILE]

makes every drop under the cup's shelf --by times longer: a cup dropped the whole way at
once lands hard and splashes, one let down step by step keeps its water (so rough plans
earn fewer stars). What hangs from or presses on a piece keeps its place against it: a
riser under its latch, a balloon over its post, a pendulum on its pivot, the goal point.

Search the stage again afterwards: stage_solver --stage N (tools/stage_solver/README.md).
"""
import argparse
import json
import math

PENDULUM_BOX = 1.3   # the box's corners swing wider than its half size
CUP_ROOM = 1.45      # a cup standing under the pendulum's lowest reach, with a margin
SIDE = 2.8           # nothing is drawn past this


def r2(v):
    return round(v, 2)


def load(path):
    return json.load(open(path))


def save(stage, path):
    """One object a line, as the shipped stages are written."""
    head = {k: v for k, v in stage.items() if k not in ("cup", "goal", "objects")}
    lines = ["{"]
    stars = [k for k in ("star1water", "star2water", "star3water") if k in head]
    for k, v in head.items():
        if k not in stars:
            lines.append("  %s: %s," % (json.dumps(k), json.dumps(v)))
        elif k == stars[0]:
            lines.append("  " + ", ".join("%s: %s" % (json.dumps(s), json.dumps(head[s])) for s in stars) + ",")
    lines.append('  "cup": %s,' % json.dumps(stage["cup"]))
    lines.append('  "goal": %s,' % json.dumps(stage["goal"]))
    lines.append('  "objects": [')
    lines.append(",\n".join("    " + json.dumps(o) for o in stage.get("objects", [])))
    lines.append("  ]")
    lines.append("}")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def find(stage, name):
    for o in stage.get("objects", []):
        if o["name"] == name:
            return o
    raise SystemExit("no object named %s" % name)


def bottom_of(o):
    shape = o["shape"]
    if shape["type"] == "box":
        return o["position"][1] - shape["size"][1] / 2
    if shape["type"] == "circle":
        return o["position"][1] - shape["radius"]
    return o["position"][1] + min(p[1] for p in shape["points"])


def lower(stage, below, dy):
    """Everything whose position lies below `below` goes down by dy (joint points too)."""
    g = stage["goal"]
    for p in (g["position"], g.get("goalPoint")):
        if p is not None:
            p[1] = r2(p[1] - dy)
    objs = stage.get("objects", [])
    moved = {o["name"] for o in objs if o["position"][1] < below}
    # A balloon goes with the post it is tied to.
    moved |= {o["name"] for o in objs if (o.get("rope") or {}).get("connectedBody") in moved}
    for o in objs:
        if o["name"] in moved:
            o["position"][1] = r2(o["position"][1] - dy)
            if "wayPoints" in o:
                for w in o["wayPoints"]:
                    w[1] = r2(w[1] - dy)
            if "distanceJoint" in o:
                fp = o["distanceJoint"]["fixedPoint"]
                fp[1] = r2(fp[1] - dy)


def unique(stage, base):
    names = {o["name"] for o in stage.get("objects", [])}
    n, k = base, 2
    while n in names:
        n, k = "%s%d" % (base, k), k + 1
    return n


def cmd_pendulum(a):
    stage = load(a.stage)
    over = find(stage, a.under)
    px = over["position"][0] + a.dx
    py = bottom_of(over) - a.gap
    ang = math.radians(a.angle)
    arm = a.length + a.size / 2
    if abs(px) + math.sin(abs(ang)) * arm + a.size / 2 > SIDE:
        raise SystemExit("the pendulum would swing past x = %.1f: a smaller angle or length" % SIDE)
    reach = py - a.length - a.size * PENDULUM_BOX
    goal_top = stage["goal"]["position"][1] + stage["goal"]["shape"]["size"][1] / 2
    new_top = reach - CUP_ROOM - a.fall
    if new_top < goal_top:
        lower(stage, py, goal_top - new_top)
    stage["objects"].append({
        "name": unique(stage, "Pendulum"), "position": [r2(px + math.sin(ang) * arm), r2(py - math.cos(ang) * arm)],
        "rotation": r2(a.angle), "look": "unbreakable",
        "shape": {"type": "box", "size": [r2(a.size), r2(a.size)], "density": 3},
        "body": {"angularDamping": 0, "linearDamping": 0}, "flags": {"isUnbreakable": True},
        "distanceJoint": {"fixedPoint": [r2(px), r2(py)], "anchor": [0, r2(a.size / 2)], "distance": r2(a.length)}})
    save(stage, a.out or a.stage)


def cmd_ferry(a):
    stage = load(a.stage)
    o = find(stage, a.name)
    if not o.get("flags", {}).get("isFloatingObject"):
        raise SystemExit("%s does not float" % a.name)
    w = o["wayPoints"]
    if a.speed is not None:
        o["flags"]["floatingSpeed"] = a.speed
    if a.width is not None:
        o["shape"]["size"][0] = a.width
    if getattr(a, "from") is not None:
        w[0][0] = getattr(a, "from")
    if a.to is not None:
        w[1][0] = a.to
    o["position"] = list(w[0])
    half = o["shape"]["size"][0] / 2
    if max(abs(w[0][0]), abs(w[1][0])) + half > SIDE + 0.2:
        raise SystemExit("the ferry would run past the side")
    save(stage, a.out or a.stage)


def cmd_goal(a):
    stage = load(a.stage)
    g = stage["goal"]
    old_x = g["position"][0]
    if a.width is not None:
        g["shape"]["size"][0] = a.width
    if a.friction is not None:
        g["shape"]["friction"] = a.friction
    dx = a.x - old_x if a.x is not None else 0
    dy = a.dy or 0
    if dx or dy:
        for p in (g["position"], g.get("goalPoint")):
            if p is not None:
                p[0], p[1] = r2(p[0] + dx), r2(p[1] + dy)
        for o in stage.get("objects", []):
            if o["name"].startswith("Post") or o.get("look") == "balloon":
                o["position"][0] = r2(o["position"][0] + dx)
                o["position"][1] = r2(o["position"][1] + dy)
    if abs(g["position"][0]) + g["shape"]["size"][0] / 2 > SIDE:
        raise SystemExit("the goal would reach past x = %.1f" % SIDE)
    save(stage, a.out or a.stage)


def cmd_stretch(a):
    stage = load(a.stage)
    objs = stage.get("objects", [])
    by_name = {o["name"]: o for o in objs}
    old = {o["name"]: list(o["position"]) for o in objs}

    def scaled(y):
        return r2(y * a.by) if y < 0 else y

    g = stage["goal"]
    gy = g["position"][1]
    g["position"][1] = scaled(gy)
    if "goalPoint" in g:
        g["goalPoint"][1] = r2(g["position"][1] + g["goalPoint"][1] - gy)
    # Pieces that ride on another keep their offset to it; the rest move with the drop.
    rides = {}
    for o in objs:
        tied = (o.get("rope") or {}).get("connectedBody")
        if tied in by_name:
            rides[o["name"]] = tied
        elif o.get("flags", {}).get("isAntiGravity"):
            above = [p for p in objs if p is not o and p["position"][1] > o["position"][1]
                     and abs(p["position"][0] - o["position"][0]) < 0.5
                     and "rope" not in p and not p.get("flags", {}).get("isAntiGravity")]
            if above:
                rides[o["name"]] = min(above, key=lambda p: p["position"][1])["name"]
    for o in objs:
        if o["name"] in rides:
            continue
        dy = scaled(old[o["name"]][1]) - old[o["name"]][1]
        o["position"][1] = r2(old[o["name"]][1] + dy)
        for w in o.get("wayPoints", []):
            w[1] = r2(w[1] + dy)
        if "distanceJoint" in o:
            fp = o["distanceJoint"]["fixedPoint"]
            fp[1] = r2(fp[1] + dy)
    for name, base in rides.items():
        o = by_name[name]
        o["position"][1] = r2(by_name[base]["position"][1] + old[name][1] - old[base][1])
    save(stage, a.out or a.stage)


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="cmd", required=True)
    p = sub.add_parser("pendulum")
    p.add_argument("--stage", required=True)
    p.add_argument("--under", required=True)
    p.add_argument("--angle", type=float, default=50)
    p.add_argument("--length", type=float, default=1.4)
    p.add_argument("--size", type=float, default=0.6)
    p.add_argument("--dx", type=float, default=0)
    p.add_argument("--gap", type=float, default=0.3)
    p.add_argument("--fall", type=float, default=1.3, help="room between the cup under the pendulum and the goal")
    p.add_argument("--out")
    f = sub.add_parser("ferry")
    f.add_argument("--stage", required=True)
    f.add_argument("--name", required=True)
    f.add_argument("--speed", type=float)
    f.add_argument("--width", type=float)
    f.add_argument("--from", type=float)
    f.add_argument("--to", type=float)
    f.add_argument("--out")
    g = sub.add_parser("goal")
    g.add_argument("--stage", required=True)
    g.add_argument("--width", type=float)
    g.add_argument("--x", type=float)
    g.add_argument("--dy", type=float, help="moves the goal up (negative: down)")
    g.add_argument("--friction", type=float)
    g.add_argument("--out")
    t = sub.add_parser("stretch")
    t.add_argument("--stage", required=True)
    t.add_argument("--by", type=float, required=True)
    t.add_argument("--out")
    a = ap.parse_args()
    {"pendulum": cmd_pendulum, "ferry": cmd_ferry, "goal": cmd_goal, "stretch": cmd_stretch}[a.cmd](a)


if __name__ == "__main__":
    main()
