#pragma once

#include "opsconfig/norvaneservice/dataprarserfactory.h"

#include <QObject>

namespace norvaneservice {

// Makes the parser of the service's operation answers.
class OpDataParserFactory : public QObject, public DataPrarserFactory
{
    Q_OBJECT

public:
    explicit OpDataParserFactory(QObject* parent = nullptr);

    std::unique_ptr<DataPrarser> create() override;
};

} // namespace norvaneservice
