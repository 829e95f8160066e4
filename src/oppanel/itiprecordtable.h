#pragma once

namespace oppanel {

struct TipInfo;

// The panel manager's table of unfinished tips, as result reporting needs it.
// The panel manager registers itself when it is created and unregisters when it
// ends; reporting a result never creates the manager.
class ITipRecordTable
{
public:
    virtual ~ITipRecordTable();

    // Forgets the record of info.key; an empty or unknown key is ignored.
    virtual void removeTipRecord(const TipInfo& info) = 0;

    // The live table, or null. GUI thread only.
    static ITipRecordTable* current();
    static void setCurrent(ITipRecordTable* table);
};

} // namespace oppanel
