// The one debug line of the console: "[ file : line : function date-time ]
// value", streamed item by item to qDebug (category "default"), with the
// stream's own spacing and quoting. Nothing else is logged.
#pragma once

#include <QDateTime>
#include <QDebug>

// `file` and `function` are const char *: where the line says it comes from.
#define KX_TRACE_FROM(file, function, value)                                                                 \
    (qDebug() << "[" << (file) << ":" << __LINE__ << ":" << (function)                                       \
              << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")) << "]"     \
              << (value))
// `function` names the handler the line is about.
#define KX_TRACE_AS(function, value) KX_TRACE_FROM(__FILE__, function, value)
#define KX_TRACE(value) KX_TRACE_AS(__FUNCTION__, value)
