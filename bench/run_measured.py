#!/usr/bin/python3
"""Runs a command as a whole process, its output thrown away, and prints what it cost:
"WALL_SECONDS CPU_SECONDS PEAK_KB", CPU being user + system time of the process and its
threads, both to the microsecond (GNU time gives only hundredths, too coarse for a 0.05 s run,
and a run of a few milliseconds needs the microseconds).

usage: run_measured.py COMMAND [ARGUMENT...]
"""
import os
import subprocess
import sys
import time


def main():
    start = time.perf_counter()
    child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{sys.argv[1]} failed with status {child.returncode}")
    print(f"{wall:.6f} {usage.ru_utime + usage.ru_stime:.6f} {usage.ru_maxrss}")


if __name__ == "__main__":
    main()
