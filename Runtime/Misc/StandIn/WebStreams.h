#pragma once
// Stand-in for the per-frame step of the web stream containers (the main-thread part of every
// stream that is downloading). No web stream exists yet. The web stream replaces this file.

inline void UpdateAllWebStreams() {}
