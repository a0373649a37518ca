#pragma once
// The connect sequence: what a connection of the module's own needs before the module's
// statements can run on it. The data module runs it after Database1 opens a connection by
// itself; the host program runs it on the connection it hands over; tests run it to reach
// the same session state.
//
// Three statements on one query object, in this order, on the database named
// `databaseName`:
//   SET ROLE NEMRA_USER IDENTIFIED BY <role password>
//   BEGIN NEMRA.SET_NLS_PARAMETERS; END;
//   BEGIN NEMRA.PKG_NEMRA.SET_EMPRESA(:empresa); END;   (empresa bound as a float)
// A failing statement stops the sequence there and its nemra::db::Error reaches the
// caller; the statements before it stay done.
#include <QString>

namespace estornos::data {

// The company the sequence makes current: the text read as a number with the module's
// decimal separator (QLocale()); 1 when it is empty or not a number.
double defaultCompany(const QString &text);

void runConnectSequence(const QString &databaseName, const QString &rolePassword, double empresa);

} // namespace estornos::data
