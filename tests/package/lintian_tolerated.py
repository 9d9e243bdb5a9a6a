# SPDX-License-Identifier: MIT
"""The lintian tags that the package check lets pass, and only these: each
is printed by some supported Debian release, while the change it asks for
would break the package, or its lint, on another."""
# (tag, the release whose lintian prints it, why its fix would break another)
TOLERATED = (
    ("package-uses-old-debhelper-compat-version", "testing and unstable (lintian 2.143)",
     "compat 14 needs debhelper 14; Debian 12 has 13.11, where 13 is the highest stable level"),
    ("redundant-priority-optional-field", "testing and unstable (lintian 2.143)",
     "Debian 12's lintian (2.116) warns recommended-field for a package without Priority"),
    ("redundant-rules-requires-root-no-field", "testing and unstable (lintian 2.143)",
     "Debian 12's dpkg (1.21) builds as root without the field, and its lintian says "
     "silent-on-rules-requiring-root"),
)
