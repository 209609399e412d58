# Build settings compiled into the programs.
set(QUILLON_CONTACT "quillon-support@lakeside.example.org" CACHE STRING "Contact address shown in notices and messages")
set(QUILLON_RIGHTS "Copyright (c) the Quillon developers" CACHE STRING "Rights holder shown in the notice")
set(QUILLON_LICENSE "BSD 3-Clause License" CACHE STRING "Licence named in the notice")

include(QuillonWarnings)
