# SPDX-License-Identifier: MIT
"""Reads what the frame benchmark's JSON output holds (--benchmark_out_format
=json), for the report and the tests."""


def case(run_name):
    """A run's case, without what Google Benchmark adds to its name: the
    iterations and repetitions asked for, and the time used."""
    return "/".join(part for part in run_name.split("/")
                    if ":" not in part and not part.endswith("_time"))
