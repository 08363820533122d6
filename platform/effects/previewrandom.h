#pragma once

#include <QList>

// The pseudo-random sequence of the preview's random transitions and shuffles. It is never
// seeded from the time: every run of the program draws the same sequence, so a scenario with
// random transitions previews the same way each time.
class CPreviewRandom
{
public:
    static constexpr int kMax = 32767;

    // The next value, 0..kMax.
    int next();

    // The one sequence the player draws from, shared for the whole run of the program.
    static CPreviewRandom &shared();

private:
    quint32 m_state = 1;
};

// 0..n-1 in random order: 10 x n exchanges of two randomly chosen entries.
QList<int> ShuffledIndices(int n, CPreviewRandom &random);
