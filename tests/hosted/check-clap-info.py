#!/usr/bin/env python3
"""Runs clap-info on the built CLAP and checks what it lists: the plug-in, its seven parameters in
their own ranges and its latency. Usage: check-clap-info.py CLAP_INFO FILE"""
import json
import subprocess
import sys

clap_info, clap_file = sys.argv[1:3]
listing = json.loads(subprocess.run([clap_info, clap_file], check=True, capture_output=True, text=True, timeout=60).stdout)

plugins = listing["plugins"]
assert len(plugins) == 1, f"{len(plugins)} plug-ins listed"
plugin = plugins[0]
assert plugin["descriptor"]["id"] == "audio.halvek.corvane-mastering-tape-saturator", plugin["descriptor"]["id"]

params = plugin["extensions"]["clap.params"]
names = [info["name"] for info in params["param-info"]]
assert names == ["Input", "Drive", "Texture", "Color", "Oversample", "Mix", "Output"], names
ranges = [(info["values"]["min"], info["values"]["max"]) for info in params["param-info"]]
assert ranges == [(-24, 24), (0, 24), (0, 100), (0, 3), (0, 4), (0, 100), (-24, 24)], ranges

latency = plugin["extensions"]["clap.latency"]
assert latency["implemented"] and latency["latency"] == 0, latency
print(f"clap-info lists {len(names)} parameters and a latency of {latency['latency']} samples")
