"""Checks the house: the folders of src/ include one another exactly as their CMake libraries
link, the floors point down only, and no folder includes another in a circle. The sub-folders
of a folder that hold code are rooms of its library for one system each (posix/, windows/):
only the same room includes what is in it, so what the systems share never depends on one of
them."""
import pathlib
import re
import sys

src = pathlib.Path(__file__).resolve().parent.parent / "src"
# The floors, from the ground up; a folder may use only folders on lower floors, or its
# neighbour where the calls say so (the viewer's U hands a settled name to the converter), and
# never a folder it must stay clear of (the converter writes a file and knows no console).
floors = {"platform": 0, "console": 1, "text": 1, "viewer": 2, "unitgen": 2, "main": 3}
sideways = {("viewer", "unitgen")}
forbidden = {("unitgen", "console")}
rooms = {"posix", "windows"}

libraries = {}  # CMake library name -> folder
links = {}  # folder -> folders its library links
for folder in floors:
    cmake = (src / folder / "CMakeLists.txt").read_text()
    name = re.search(r"add_library\((\w+)", cmake).group(1)
    libraries[name] = folder
    linked = re.findall(r"target_link_libraries\(\s*\w+([^)]*)\)", cmake)
    links[folder] = set(" ".join(linked).split()) - {"PUBLIC", "PRIVATE", "INTERFACE"}

faults = []
includes = {}
for folder in floors:
    for sub in sorted(p for p in (src / folder).iterdir() if p.is_dir()):
        code = any(p.suffix in (".cc", ".h") for p in sub.rglob("*"))
        if code and sub.name not in rooms:
            faults.append(f"src/{folder}/{sub.name} holds code but is no room of a system "
                          f"({sorted(rooms)})")
    used = set()
    for path in sorted((src / folder).rglob("*.[ch]*")):
        text = path.read_text()
        for other in re.findall(r'#include "(\w+)/', text):
            if other != folder:
                used.add(other)
        here = path.parent.relative_to(src).as_posix()
        for room in re.findall(r'#include "(\w+/(?:' + "|".join(rooms) + r'))/', text):
            if room != here:
                faults.append(f"{path.relative_to(src.parent)} includes from src/{room}, a room of "
                              "another system or folder")
    includes[folder] = used
    linked = {libraries[name] for name in links[folder] if name in libraries} - {folder}
    if used != linked:
        faults.append(f"src/{folder} includes {sorted(used)} but links {sorted(linked)}")
    for other in used:
        if other not in floors:
            faults.append(f"src/{folder} includes an unknown folder {other}")
        elif floors[other] >= floors[folder] and (folder, other) not in sideways:
            faults.append(f"src/{folder} includes src/{other}, which is not below it")
        elif (folder, other) in forbidden:
            faults.append(f"src/{folder} includes src/{other}, which it must not use")

for fault in faults:
    print("layers:", fault, file=sys.stderr)
sys.exit(1 if faults else 0)
