/*
 * Defines the shared per-aspect size tables; a 16:10 thumbnail picture is 20 pixels shorter than
 * its 160 x 120 canvas.
 */
#include "sizes.h"

const QSize g_sizeOutput[2] = {QSize(1024, 768), QSize(1280, 800)};
const QSize g_sizeThumbCanvas[2] = {QSize(160, 120), QSize(160, 120)};
const QSize g_sizeThumbImage[2] = {QSize(160, 120), QSize(160, 100)};
const QSize g_sizeListIcon[2] = {QSize(80, 60), QSize(96, 60)};
const QSize g_sizeSideView[2] = {QSize(160, 120), QSize(192, 120)};
const QSize g_sizePreview[2] = {QSize(320, 240), QSize(320, 200)};
