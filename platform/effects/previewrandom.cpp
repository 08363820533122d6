/*
 * Draws 15-bit numbers from a repeatable pseudo-random sequence and shuffles index lists with
 * them.
 */
#include "previewrandom.h"

#include <numeric>
#include <utility>

int CPreviewRandom::next()
{
    // The classic linear congruential generator of C libraries, seeded with 1.
    m_state = m_state * 214013u + 2531011u;
    return int((m_state >> 16) & 0x7fffu);
}

CPreviewRandom &CPreviewRandom::shared()
{
    static CPreviewRandom random;
    return random;
}

QList<int> ShuffledIndices(int n, CPreviewRandom &random)
{
    QList<int> order(qMax(n, 0));
    std::iota(order.begin(), order.end(), 0);
    // For n of zero or less the loop never runs, so the modulo cannot divide by zero.
    for (int i = 0; i < 10 * n; ++i) {
        const int j = random.next() % n;
        const int k = random.next() % n;
        std::swap(order[j], order[k]);
    }
    return order;
}
