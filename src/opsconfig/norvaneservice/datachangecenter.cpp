#include "opsconfig/norvaneservice/datachangecenter.h"

DataChangeCenter::DataChangeCenter(QObject* parent)
    : QObject(parent)
{}

DataChangeCenter::~DataChangeCenter() = default;

void DataChangeCenter::addListener(Listener* listener)
{
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void DataChangeCenter::removeListener(Listener* listener)
{
    m_listeners.removeAll(listener);
}
