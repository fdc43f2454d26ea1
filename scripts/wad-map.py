#!/usr/bin/env python3
"""One map of a WAD, for glBSP, and the tree glBSP built for it.

  wad-map.py extract WAD MAP OUT.wad   a PWAD holding only MAP's marker and
                                       the lumps a node builder reads
  wad-map.py stats NODES.wad MAP       prints "SPLITS DEPTH" of the normal
                                       nodes glBSP wrote for MAP
  wad-map.py from-lin LIST.lin OUT.wad a PWAD of map MAP01 whose walls are
                                       the list's segments as one-sided lines
"""
import struct
import sys

MAP_LUMPS = ("THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS",
             "NODES", "SECTORS", "REJECT", "BLOCKMAP", "BEHAVIOR", "SCRIPTS")
# What the builder needs; the nodes, REJECT and BLOCKMAP it makes itself.
KEPT = ("THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS", "BEHAVIOR", "SCRIPTS")


def read_map(path, name):
    """The map's lumps as a dict of name to bytes."""
    with open(path, "rb") as f:
        data = f.read()
    magic, count, directory = struct.unpack_from("<4sii", data)
    if magic not in (b"IWAD", b"PWAD"):
        sys.exit(f"{path}: not a WAD file")
    entries = []
    for i in range(count):
        offset, size, raw = struct.unpack_from("<ii8s", data, directory + 16 * i)
        entries.append((raw.split(b"\0")[0].decode("latin-1").upper(), data[offset:offset + size]))
    for i, (marker, _) in enumerate(entries):
        if marker == name.upper() and i + 1 < len(entries) and entries[i + 1][0] in MAP_LUMPS:
            lumps = {}
            for lump, body in entries[i + 1:]:
                if lump not in MAP_LUMPS:
                    break
                lumps.setdefault(lump, body)
            return marker, lumps
    sys.exit(f"{path}: {name}: no such map")


def write_wad(out, chosen):
    body = b"".join(data for _, data in chosen)
    directory, offset = b"", 12
    for lump, data in chosen:
        directory += struct.pack("<ii8s", offset, len(data), lump.encode("latin-1"))
        offset += len(data)
    with open(out, "wb") as f:
        f.write(struct.pack("<4sii", b"PWAD", len(chosen), 12 + len(body)) + body + directory)


def extract(path, name, out):
    marker, lumps = read_map(path, name)
    write_wad(out, [(marker, b"")] + [(lump, lumps[lump]) for lump in KEPT if lump in lumps])


def from_lin(path, out):
    """Each segment a one-sided line, its right side in a sector of its
    wall top and bottom: the walls a node builder sees as the list's."""
    with open(path) as f:
        rows = [[int(v) for v in line.replace(",", " ").split()] for line in f if line.strip()]
    end = next(i for i, row in enumerate(rows) if row[0] == 2147483647)
    vertices, segments = rows[:end], [row for row in rows[end + 1:] if row[0] != 2147483647]
    if any(not -32768 <= v < 32768 for x, y in vertices for v in (x, y)):
        sys.exit(f"{path}: a vertex beyond the 16-bit coordinates of a WAD")
    sectors, sides, lines = {}, b"", b""
    for i, (start, end_vertex, top, bottom, _) in enumerate(segments):
        sector = sectors.setdefault((top, bottom), len(sectors))
        sides += struct.pack("<hh8s8s8sh", 0, 0, b"-", b"-", b"STARTAN3", sector)
        lines += struct.pack("<HHhhhHH", start, end_vertex, 1, 0, 0, i, 0xFFFF)
    sector_lumps = b"".join(struct.pack("<hh8s8shhh", bottom, top, b"FLOOR4_8", b"CEIL3_5", 160, 0, 0)
                            for (top, bottom) in sectors)
    x, y = vertices[0] if vertices else (0, 0)
    things = struct.pack("<hhhhh", x, y, 0, 1, 7)
    write_wad(out, [("MAP01", b""), ("THINGS", things), ("LINEDEFS", lines), ("SIDEDEFS", sides),
                    ("VERTEXES", b"".join(struct.pack("<hh", x, y) for x, y in vertices)),
                    ("SECTORS", sector_lumps)])


def stats(path, name):
    _, lumps = read_map(path, name)
    segs, nodes = lumps["SEGS"], lumps["NODES"]
    if nodes.startswith(b"ZNOD") or nodes.startswith(b"XNOD"):
        sys.exit(f"{path}: {name}: nodes in an extended format")
    # Pieces of each linedef's front side: one, plus one for every split.
    pieces = {}
    for i in range(0, len(segs), 12):
        _, _, _, linedef, side, _ = struct.unpack_from("<HHhHhh", segs, i)
        if side == 0:
            pieces[linedef] = pieces.get(linedef, 0) + 1
    splits = sum(n - 1 for n in pieces.values())
    # Nodes on the longest path from the root (the last node) to a subsector.
    count = len(nodes) // 28
    children = [struct.unpack_from("<HH", nodes, 28 * i + 24) for i in range(count)]
    depth, stack = 0, [(count - 1, 1)] if count else []
    while stack:
        node, level = stack.pop()
        depth = max(depth, level)
        stack.extend((child, level + 1) for child in children[node] if not child & 0x8000)
    print(splits, depth)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "extract":
        extract(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "stats":
        stats(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "from-lin":
        from_lin(*sys.argv[2:])
    else:
        sys.exit(__doc__)
