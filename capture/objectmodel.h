#pragma once

// The two capture libraries are one source built for two object models of the presentation
// program. Everything that differs between them is decided from this value at run time, so
// that the shared code is compiled once.
enum class ObjectModel {
    Newer, // major version 10 and later: timelines, designs, Italian texts (slidecapxp)
    Older, // major version 9: slide masters, no timelines, Spanish texts (slidecap2k)
};
