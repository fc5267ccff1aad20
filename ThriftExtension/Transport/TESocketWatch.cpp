/*
 * Keeps one watch pointer per thread; a Scope sets it and on leaving puts the outer one back, so
 * scopes can nest.
 */
#include "ThriftExtension/TESocketWatch.h"

namespace Tavro {
namespace ThriftExtension {

namespace {

thread_local TESocketWatch* t_watch = nullptr;

} // namespace

TESocketWatch* TESocketWatch::OfThisThread()
{
    return t_watch;
}

TESocketWatch::Scope::Scope(TESocketWatch* in_watch) : m_outer(t_watch)
{
    t_watch = in_watch;
}

TESocketWatch::Scope::~Scope()
{
    t_watch = m_outer;
}

} // namespace ThriftExtension
} // namespace Tavro
