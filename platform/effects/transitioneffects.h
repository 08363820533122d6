#pragma once

#include "effectplan.h"

class CPreviewRandom;

// The preview's transitions, numbered as AnimationIndex numbers animation codes: 0..40 for
// every picture, 42..62 (the shape effects) for the shapes of an animated slide, 41 unused,
// 63 random.
//
// Each transition is planned as passes of block copies and stretches from the new picture
// (and two scratch pictures) onto the screen. Every plan ends with a pass that shows the whole
// new picture, so that after the last pass the screen holds exactly the new picture whatever
// the transition left behind.
//
// Some transitions are given as kit effects: a kit effect number, a step and a wait, and a
// pass p of m. They are drawn by these numbers:
//   2000..2003  wipe: the edge moves right, left, down, up
//   2004..2007  diagonal wipe in steps: towards right-down, right-up, left-down, left-up
//   3000, 3001  box: closing in from the edges, opening out from the centre
//   6000..6007  the new picture slides in over the old one moving left, right, up, down,
//               right-down, left-down, right-up, left-up (COVR and PEEK)
// The kit's two values give the step in pixels (g) and the wait after each step in
// milliseconds (d); pass p of m lays the source over the target with opacity 1 / (m - p + 1),
// so m passes fade it in linearly.

inline constexpr int kLastTransition = 62;
inline constexpr int kUnusedTransition = 41;
inline constexpr int kLastFullStepTransition = 40;

// a x b / c rounded to the nearest integer, halves away from zero, with a 64-bit product.
int MulDiv(int a, int b, int c);

// The transition a step is shown with: a random one for 63 (full steps draw only from 0..40,
// shapes from 0..62 but 41), and a plain cut for a shape effect on a full step.
int ChooseTransition(int effect, bool overlay, CPreviewRandom &random);

// The passes of transition `effect` over `geometry`. Random orders (dissolve, random bars) are
// drawn from `random` when the plan is made. A number without a transition gives only the
// final pass.
EffectPlan PlanTransition(int effect, const EffectGeometry &geometry, CPreviewRandom &random);

// What the plan waits in all: the transition's own time.
int PlanDurationMs(const EffectPlan &plan);
