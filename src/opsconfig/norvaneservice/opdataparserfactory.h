#pragma once

#include "core/ambreltestexport.h"
#include "opsconfig/norvaneservice/dataprarserfactory.h"

#include <QObject>

namespace norvaneservice {

// Makes the parser of the service's operation answers.
class AMBREL_TEST_EXPORT OpDataParserFactory : public QObject, public DataPrarserFactory
{
    Q_OBJECT

public:
    explicit OpDataParserFactory(QObject* parent = nullptr);

    std::unique_ptr<DataPrarser> create() override;
};

} // namespace norvaneservice
