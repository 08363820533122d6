/*
 * Defines the capture's logging category, which by default passes info and above.
 */
#include "capturelog.h"

Q_LOGGING_CATEGORY(lcCapture, "qvx.capture", QtInfoMsg)
