#pragma once

#include "opsconfig/norvaneservice/dataprarser.h"

#include <memory>

namespace norvaneservice {

class DataPrarserFactory
{
public:
    virtual ~DataPrarserFactory() = default;

    // A new parser for one response; the caller owns it.
    virtual std::unique_ptr<DataPrarser> create() = 0;
};

} // namespace norvaneservice
