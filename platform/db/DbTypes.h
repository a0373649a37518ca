#pragma once
// Small shared types of the database engine.
#include <QtGlobal>

namespace nemra::db {

// A connection opened through the engine, as the host program hands it to the module:
// an opaque 32-bit value; 0 means none.
using Handle = quint32;

// The type of a query parameter. The driver sends Float as numeric, String as text and
// Date as timestamp; Unknown means the parameter was never given a value.
enum class ParamType { Unknown, Float, String, Date };

// The type of a result column as the module sees it. Numbers of every kind are Float
// (read as double; numeric and integer columns also keep their exact value, see Field),
// text of every kind String, timestamps and dates DateTime, bytea Blob.
enum class FieldType { Unknown, String, Float, DateTime, Blob, Boolean };

} // namespace nemra::db
