#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// Pictures of the capture: frames are 24-bit QImages (RGB888) of the capture size; pictures
// are written through the imaging layer so that the caller's JPEG grade means what it means
// everywhere else in the system.
namespace captureframe {

// A black 24-bit frame, or a null image when it cannot be had.
QImage CreateDib24(int width, int height);

// A width x height frame whose pixel (x, y) is the source's (left + x, top + y) where that
// lies inside the source, black elsewhere.
QImage CropDib(const QImage &source, int left, int top, int width, int height);

// The smallest rectangle holding every pixel that differs between the two frames, with that
// part of `current` in `cropped`. An empty rectangle (and a null picture) when nothing
// changed.
QRect GetChangedRect(const QImage &current, const QImage &previous, QImage *cropped);

// Saves as a 24-bit JPEG with the grade as the imaging layer's quality factor.
bool SaveJpeg(const QImage &picture, const QString &path, int jpegGrade);

// Loads a picture file at 24 bits per pixel; a null image when it cannot be read.
QImage Load24(const QString &path);

} // namespace captureframe
