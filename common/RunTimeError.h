#pragma once

#include <QString>

#include <exception>

namespace quellmark {

// A failure inside one of the programs' routines. Routines catch it in their own
// handler and report it; it never reaches the event loop.
struct RunTimeError : std::exception
{
    RunTimeError(int number, QString description, QString source = {})
        : number(number), description(std::move(description)), source(std::move(source))
    {
    }

    const char *what() const noexcept override { return "run-time error"; }

    int number;
    QString description;
    QString source;
    int reference = 0;
};

} // namespace quellmark
