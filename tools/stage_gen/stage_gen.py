#!/usr/bin/env python3
"""Stage candidates from building blocks, for the solver to keep and rank.

A candidate is a stack of blocks from the cup's shelf down to the goal: a catching plank,
a ferry (a breakable platform going sideways), a pendulum swinging through the fall, a
slope that sends the cup sideways, a lift going down between walls, a balloon over the
goal, an anti-gravity riser under a plank. Each block takes the cup where the one above
left it and says where it leaves it.

    stage_gen.py --out DIR --first 11 --count 200 --seed 1 [--blocks ferry,pendulum]

writes DIR/011.json ... (copy the shipped stages before them so the folder has no gaps),
then: stage_solver --stages DIR --stage 11-210 --plans 80 --table cands.md
Every stage that ships is looked at and may be edited by hand after this.
"""
import argparse
import json
import math
import os
import random

SIDE = 2.75        # nothing reaches past this (the cup must stay within 2.9)
CUP_HALF = 0.6     # half the cup's width
CUP_HEIGHT = 1.25  # base to rim, with a margin
PLANK_H = 0.3


def r2(v):
    return round(v, 2)


def box(name, x, y, w, h, **extra):
    o = {"name": name, "position": [r2(x), r2(y)], "shape": {"type": "box", "size": [r2(w), r2(h)]}}
    o.update(extra)
    return o


def clamp_x(x, half):
    return max(-SIDE + half, min(SIDE - half, x))


class Stage:
    def __init__(self, rng):
        self.rng = rng
        self.objects = []
        self.names = set()
        self.ideas = []

    def name(self, base):
        n, k = base, 2
        while n in self.names:
            n, k = f"{base}{k}", k + 1
        self.names.add(n)
        return n

    def add(self, o):
        self.objects.append(o)
        return o


# Each block: (stage, x, y) -> (x, y): the cup arrives resting or falling at x from a
# surface at height y (the top of what held it), and leaves at the returned x from the
# returned surface height.

def block_drop(s, x, y):
    """A breakable plank that catches the cup a little lower: a long fall in two."""
    rng = s.rng
    dy = rng.uniform(1.5, 2.6)
    w = rng.uniform(1.5, 2.2)
    nx = clamp_x(x + rng.uniform(-0.35, 0.35), w / 2)
    top = y - dy
    s.add(box(s.name("Step"), nx, top - PLANK_H / 2, w, PLANK_H, flags={"isFixedObject": True}))
    s.ideas.append("step")
    return nx, top


def block_ferry(s, x, y):
    """A breakable ferry under the cup going sideways: drop onto it, ride, drop off."""
    rng = s.rng
    dy = rng.uniform(1.3, 2.0)
    w = rng.uniform(1.3, 1.7)
    side = -1 if x > 0 else 1
    travel = rng.uniform(1.8, 3.2)
    ax = clamp_x(x, w / 2)
    bx = clamp_x(x + side * travel, w / 2)
    fy = y - dy
    speed = r2(rng.uniform(0.5, 1.1))
    s.add({"name": s.name("Ferry"), "position": [r2(ax), r2(fy - 0.125)], "look": "breakable",
           "shape": {"type": "box", "size": [r2(w), 0.25], "friction": 1.0},
           "flags": {"isFloatingObject": True, "floatingSpeed": speed},
           "wayPoints": [[r2(ax), r2(fy - 0.125)], [r2(bx), r2(fy - 0.125)]]})
    s.ideas.append("ferry")
    return bx, fy


def block_pendulum(s, x, y):
    """An unbreakable pendulum swinging through the fall: drop when it is away."""
    rng = s.rng
    size = rng.uniform(0.55, 0.75)
    length = rng.uniform(1.2, 1.8)
    pivot_y = y - rng.uniform(0.35, 0.7)
    px = x + rng.uniform(-0.3, 0.3)
    a = math.radians(rng.choice([-1, 1]) * rng.uniform(35, 65))
    cx = px + math.sin(a) * (length + size / 2)
    cy = pivot_y - math.cos(a) * (length + size / 2)
    s.add({"name": s.name("Pendulum"), "position": [r2(cx), r2(cy)], "rotation": r2(math.degrees(a)),
           "look": "unbreakable",
           "shape": {"type": "box", "size": [r2(size), r2(size)], "density": 3},
           "body": {"angularDamping": 0, "linearDamping": 0},
           "flags": {"isUnbreakable": True},
           "distanceJoint": {"fixedPoint": [r2(px), r2(pivot_y)], "anchor": [0, r2(size / 2)],
                             "distance": r2(length)}})
    s.ideas.append("pendulum")
    # Lowest reach of the box (corners swinging) plus a cup standing under it.
    reach = pivot_y - length - size * 1.3
    return x, reach - CUP_HEIGHT - 0.1


def block_slope(s, x, y):
    """A breakable slope the cup slides down to one side: it must stay."""
    rng = s.rng
    side = -1 if x > 0.3 else (1 if x < -0.3 else rng.choice([-1, 1]))
    deg = rng.uniform(14, 22)
    w = rng.uniform(1.8, 2.3)
    dy = rng.uniform(1.2, 1.8)
    cx = clamp_x(x + side * (w / 2 - 0.5) * math.cos(math.radians(deg)), w / 2)
    cy = y - dy
    s.add(box(s.name("Slope"), cx, cy, w, 0.25, rotation=r2(-side * deg),
              shape={"type": "box", "size": [r2(w), 0.25], "friction": 0.05},
              flags={"isFixedObject": True}))
    low = cx + side * (w / 2) * math.cos(math.radians(deg))
    low_y = cy - (w / 2) * math.sin(math.radians(deg))
    s.ideas.append("slope")
    return clamp_x(low + side * 0.7, CUP_HALF + 0.3), low_y - rng.uniform(0.8, 1.4)


def block_lift(s, x, y):
    """A breakable lift going down between unbreakable walls: ride it, drop it low."""
    rng = s.rng
    depth = rng.uniform(3.0, 4.5)
    w = 1.7
    lx = clamp_x(x, 1.1)
    top = y - 0.9
    bottom = top - depth
    speed = r2(rng.uniform(0.5, 0.9))
    s.add({"name": s.name("Lift"), "position": [r2(lx), r2(top)], "look": "breakable",
           "shape": {"type": "box", "size": [w, 0.25], "friction": 1.0},
           "flags": {"isFloatingObject": True, "floatingSpeed": speed},
           "wayPoints": [[r2(lx), r2(top)], [r2(lx), r2(bottom)]]})
    wall_h = depth + 1.0
    for k, dx in (("WallLeft", -1), ("WallRight", 1)):
        s.add(box(s.name(k), lx + dx * 1.05, top - depth / 2 + 0.3, 0.25, wall_h,
                  flags={"isFixedObject": True, "isUnbreakable": True}))
    s.ideas.append("lift")
    # The cup falls out under the walls' ends with room to stand below them.
    return lx, bottom - rng.uniform(1.7, 2.2)


def block_riser(s, x, y):
    """A breakable plank pressed up by an anti-gravity block: the block goes first."""
    rng = s.rng
    dy = rng.uniform(1.4, 2.0)
    w = rng.uniform(1.7, 2.1)
    nx = clamp_x(x + rng.uniform(-0.3, 0.3), w / 2)
    top = y - dy
    s.add(box(s.name("Latch"), nx, top - 0.125, w, 0.25, flags={"isFixedObject": True}))
    rw = w * rng.uniform(0.55, 0.75)
    s.add(box(s.name("Riser"), nx, top - 0.25 - 0.28, rw, 0.55, look="antigravity",
              flags={"isAntiGravity": True}))
    s.ideas.append("riser")
    return nx, top


BLOCKS = {"drop": block_drop, "ferry": block_ferry, "pendulum": block_pendulum,
          "slope": block_slope, "lift": block_lift, "riser": block_riser}


def finish(s, x, y, goal_w, balloon):
    """The goal under the last block, and perhaps a balloon over it to pop first."""
    rng = s.rng
    gx = clamp_x(x + rng.uniform(-0.25, 0.25), goal_w / 2)
    gy = y - rng.uniform(1.0, 2.0) - 0.15
    goal = {"position": [r2(gx), r2(gy)], "goalPoint": [r2(gx), r2(gy - 0.1)],
            "shape": {"type": "box", "size": [r2(goal_w), 0.3]}}
    if balloon:
        # Tied to a post sunk into the goal, so there is nothing to wedge on.
        post = s.name("Post")
        s.add(box(post, gx, gy, 0.3, 0.3, body={"type": "static"},
                  flags={"isFixedObject": True, "isUnbreakable": True}))
        radius = r2(rng.uniform(0.35, 0.5))
        by = gy + 0.15 + rng.uniform(0.7, 1.0) + radius
        s.add({"name": s.name("Balloon"), "position": [r2(gx), r2(by)], "look": "balloon",
               "shape": {"type": "circle", "radius": radius, "density": 0.2},
               "body": {"gravityScale": -2, "linearDamping": 1.5, "angularDamping": 1},
               "rope": {"connectedBody": post, "anchor": [0, -radius], "connectedAnchor": [0, 0.15],
                        "distance": r2(by - radius - gy - 0.15)}})
        s.ideas.append("balloon")
    return goal


def make(rng, blocks, goal_w, balloon_p):
    s = Stage(rng)
    x = r2(rng.uniform(-1.6, 1.6))
    w = rng.uniform(1.5, 2.0)
    x = clamp_x(x, w / 2)
    s.add(box("Shelf", x, 0, w, PLANK_H, flags={"isFixedObject": True}))
    cup = [r2(x), 0.25]
    y = PLANK_H / 2
    for b in blocks:
        x, y = BLOCKS[b](s, x, y)
    goal = finish(s, x, y, goal_w, rng.random() < balloon_p)
    return {"cup": {"position": cup}, "goal": goal, "objects": s.objects, "ideas": s.ideas}


def write(path, number, st):
    lines = ["{", f'  "stageName": "{number}",',
             '  "star1water": 40, "star2water": 70, "star3water": 92,',
             f'  "cup": {json.dumps(st["cup"])},',
             f'  "goal": {json.dumps(st["goal"])},',
             '  "objects": [']
    objs = [("    " + json.dumps(o)) for o in st["objects"]]
    lines.append(",\n".join(objs))
    lines.append("  ]")
    lines.append("}")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--first", type=int, default=11)
    ap.add_argument("--count", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--blocks", default="drop,ferry,pendulum,slope,lift,riser")
    ap.add_argument("--depth", default="1-3", help="blocks per stage, as A-B")
    ap.add_argument("--goal", default="1.4-2.2", help="goal width range, as A-B")
    ap.add_argument("--balloon", type=float, default=0.25, help="share with a balloon over the goal")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    kinds = a.blocks.split(",")
    d0, d1 = (int(v) for v in a.depth.split("-"))
    g0, g1 = (float(v) for v in a.goal.split("-"))
    os.makedirs(a.out, exist_ok=True)
    ideas = {}
    for i in range(a.count):
        n = a.first + i
        blocks = [rng.choice(kinds) for _ in range(rng.randint(d0, d1))]
        st = make(rng, blocks, rng.uniform(g0, g1), a.balloon)
        write(os.path.join(a.out, f"{n:03d}.json"), n, st)
        ideas[n] = "+".join(st["ideas"])
    with open(os.path.join(a.out, "ideas.json"), "w") as f:
        json.dump(ideas, f, indent=0)


if __name__ == "__main__":
    main()
