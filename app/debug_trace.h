// One debug line of an editor: "[ file : line : function date-time ] value",
// streamed item by item to qDebug (category "default"), with the stream's
// own spacing and quoting. Nothing else is logged.
#pragma once

#include <QDateTime>
#include <QDebug>

// `function` is a const char *: the handler the line names.
#define KX_TRACE_AS(function, value)                                                                         \
    (qDebug() << "[" << __FILE__ << ":" << __LINE__ << ":" << (function)                                     \
              << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")) << "]"     \
              << (value))
#define KX_TRACE(value) KX_TRACE_AS(__FUNCTION__, value)
