/*
 * Builds each of the three shared motions once, in a function-local static, and hands out
 * references to them; the reduce-motion overloads return shorter ease-outs by value when asked,
 * else copies of those statics.
 */
#include "Design/Tokens/PeltoMotion.h"

namespace vintrel {

const PeltoAnimation &PeltoMotion::selection()
{
    static const PeltoAnimation value = PeltoAnimation::spring(0.28, 0.86, 0);
    return value;
}

const PeltoAnimation &PeltoMotion::insert()
{
    static const PeltoAnimation value = PeltoAnimation::easeOut(0.16);
    return value;
}

const PeltoAnimation &PeltoMotion::press()
{
    static const PeltoAnimation value = PeltoAnimation::easeOut(0.12);
    return value;
}

PeltoAnimation PeltoMotion::selection(bool reduceMotion)
{
    return reduceMotion ? PeltoAnimation::easeOut(0.12) : selection();
}

PeltoAnimation PeltoMotion::insert(bool reduceMotion)
{
    return reduceMotion ? PeltoAnimation::easeOut(0.1) : insert();
}

} // namespace vintrel
