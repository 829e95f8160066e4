/*
 * Makes a new parser on each call, so the result a parser keeps never mixes between two answers.
 */
#include "opsconfig/norvaneservice/opdataparserfactory.h"

#include "opsconfig/norvaneservice/opdataparser.h"

namespace norvaneservice {

OpDataParserFactory::OpDataParserFactory(QObject* parent)
    : QObject(parent)
{}

std::unique_ptr<DataPrarser> OpDataParserFactory::create()
{
    return std::make_unique<OpDataParser>();
}

} // namespace norvaneservice
