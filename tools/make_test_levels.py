#!/usr/bin/env python3
"""Writes the small levels and solutions of the runner's tests under tests/levels/.

tests/levels/ is a game home: world files in xml/fases/ (fase000 to fase003, so
that a level's index among them is known), one more level outside that list in
xml/extra/, broken ones in xml/bad/, entity files in xml/entities/, and
solution files in solutions/. The same files every run:
python3 tools/make_test_levels.py
"""

import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "levels")

# A valley drawn across the world: the start point over its left slope, the
# finish point on its right slope.
START = (100, 200)
FINISH = (700, 583)


def valley():
    points = []
    for x in range(50, 951, 5):
        u = (x - 500) / 450
        points.append((float(x), 700 - 450 * u * u))
    return points


def write(name, text):
    path = os.path.join(ROOT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as f:
        f.write(text)


def passengers(element, items, extra=""):
    lines = ["<%s%s>" % (element, extra)]
    for kind, limit, factor in items:
        lines.append('<passenger type="%s" limit="%s" factor="%s" />' % (kind, limit, factor))
    lines.append("</%s>" % element)
    return "\n".join(lines) + "\n"


def world(name, fixed, entities="", pool=None, pool_max=4, start=True):
    text = '<world background="">\n<options>\n<name>%s</name>\n<desc>runner test</desc>\n' % name
    text += '<size w="1000" h="1000" />\n<gravity x="0" y="200" />\n<simulation time_factor="1" />\n'
    text += "</options>\n"
    text += passengers("passengers", fixed)
    if pool is not None:
        text += passengers("randompass", pool, ' max="%d"' % pool_max)
    text += "<entities>\n"
    if start:
        text += '<start><position x="%g" y="%g" /></start>\n' % START
    text += '<finish><position x="%g" y="%g" /></finish>\n' % FINISH
    text += entities
    text += "</entities>\n</world>\n"
    return text


def coordinate_attributes(x, y):
    """The ten attributes of a point: readable x and y, then the bytes of each float."""
    text = ' x="%g"  y="%g" ' % (x, y)
    for axis, value in (("x", x), ("y", y)):
        for i, byte in enumerate(struct.pack("<f", value)):
            text += ' %s%d="%d" ' % (axis, i, byte)
    return text


def solution(tracks):
    text = ""
    for points, deleted in tracks:
        text += "<track " + coordinate_attributes(0.0, 0.0) + ">\n"
        for x, y in points:
            text += "<p " + coordinate_attributes(x, y) + " />\n"
        text += "<deleted>\n"
        for index in deleted:
            text += '<s  v="%d" />\n' % index
        text += "</deleted>\n</track>\n"
    return text


# A rolling ball dropped now and then at the left edge, away from the ride.
BALL = ('<entity>\n<position x="0" y="0" />\n<shapes><circle radius="8" density="1" /></shapes>\n'
        "</entity>\n")


def spawner(spawn_file):
    return ('<obstacle>\n<position x="30" y="40" />\n<shapes><box w="5" h="5" /></shapes>\n'
            '<spawn times="3" cycle="0.5" file="%s" />\n</obstacle>\n' % spawn_file)


# A ball that spawns itself every step: twice as many each step, past the
# world's spawn limits whatever the tracks.
SWARM = ('<entity>\n<position x="0" y="0" />\n<shapes><circle radius="8" density="1" /></shapes>\n'
         '<spawn times="-1" cycle="0" file="xml/entities/swarm.xml" />\n</entity>\n')


def main():
    satisfied = [("length", 2, 1), ("speedy", 20, 1)]
    write("xml/fases/fase000.xml", world("Valley", satisfied))
    write("xml/fases/fase001.xml", world("Valley, too fast to please", [("speedy", 100000, 1)]))
    pool = [("length", 2, 1), ("speedy", 20, 1), ("height", 0, 1), ("descent", 0, 1), ("climb", 0, 1)]
    write("xml/fases/fase002.xml",
          world("Valley with a pool", [("emo", 50, 1)], spawner("xml/entities/ball.xml"), pool, 3))
    write("xml/fases/fase003.xml", world("Valley again", satisfied))
    write("xml/extra/valley.xml", world("Valley outside the level list", satisfied))
    write("xml/entities/ball.xml", BALL)
    write("xml/entities/swarm.xml", SWARM)

    write("xml/bad/polygon.xml",
          world("Two-vertex polygon", satisfied,
                '<obstacle>\n<position x="500" y="900" />\n<shapes><polygon>'
                '<vertex x="0" y="0" /><vertex x="10" y="0" /></polygon></shapes>\n</obstacle>\n'))
    write("xml/bad/spawn.xml", world("Spawner of a missing file", satisfied, spawner("xml/entities/missing.xml")))
    write("xml/bad/swarm.xml", world("Spawner past the spawn limits", satisfied, spawner("xml/entities/swarm.xml")))
    write("xml/bad/unparsable.xml", "<world><options>\n")
    write("xml/bad/no_start.xml", world("No start point", satisfied, start=False))

    write("solutions/valley.save", solution([(valley(), [])]))
    write("solutions/empty.save", "")
    write("solutions/no_deleted.save",
          solution([(valley()[:3], [])]).replace("<deleted>\n</deleted>\n", ""))


if __name__ == "__main__":
    main()
