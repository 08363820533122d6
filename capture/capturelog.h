#pragma once

#include <QLoggingCategory>

// The capture's traces (show events, why a step failed). Off unless enabled, e.g. with
// QT_LOGGING_RULES="qvx.capture.debug=true": a user's terminal gets nothing from a
// conversion that goes as it should.
Q_DECLARE_LOGGING_CATEGORY(lcCapture)
