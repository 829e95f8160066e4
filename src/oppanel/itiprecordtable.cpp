/*
 * Keeps one unowned pointer to the current table; a dying table clears it only when it is still
 * the registered one.
 */
#include "oppanel/itiprecordtable.h"

namespace oppanel {

namespace {

ITipRecordTable* g_current = nullptr;

} // namespace

ITipRecordTable::~ITipRecordTable()
{
    if (g_current == this)
        g_current = nullptr;
}

ITipRecordTable* ITipRecordTable::current()
{
    return g_current;
}

void ITipRecordTable::setCurrent(ITipRecordTable* table)
{
    g_current = table;
}

} // namespace oppanel
