#pragma once

#include <QString>

class QObject;

namespace quellmark {

// Where error reports become visible: the program's error window, or a recorder in tests.
class ErrorDisplay
{
public:
    virtual ~ErrorDisplay() = default;
    // Shows the window modeless (owned by owner when given) and puts text into it.
    virtual void showError(const QString &text, QObject *owner) = 0;
};

} // namespace quellmark
