# SPDX-License-Identifier: MIT
"""An apt of files for the tools' tests: a configuration whose every folder
is in a scratch folder of the test's, so that none of the machine's own
apply, for APT_CONFIG to name."""
import textwrap


def apt_configuration(work, architectures, *settings):
    """The text of an apt configuration that keeps its sources, lists,
    caches, logs and dpkg status file in work, for the architectures given
    (the first native), with the further settings given, one a line."""
    listed = " ".join(f'"{architecture}";' for architecture in architectures)
    return textwrap.dedent(f"""\
        Dir::Etc "{work}/etc/";
        Dir::Etc::Parts "apt.conf.d";
        Dir::State "{work}/state/";
        Dir::State::status "{work}/dpkg/status";
        Dir::State::Lists "{work}/lists/";
        Dir::Cache "{work}/cache/";
        Dir::Log "{work}/log/";
        APT::Architecture "{architectures[0]}";
        APT::Architectures {{ {listed} }};
        Acquire::Languages "none";
        """) + "".join(setting + "\n" for setting in settings)
