/*
 * Keeps a project's team: a list of members, an index from each id to the latest member listed
 * under it, and the seed for the next id. Each operation on that state takes `_lock` once, and
 * `install` and `updateIdSeedUnlocked` run only inside it. Adding by name hands out the seed and
 * raises it. Replacing, adding an existing member and removing recompute the seed from the largest
 * id.
 */
#include "LxOrbinDocument/Model/Project/OrbProjectTeam.h"

#include "platform/foundation/UnicodeText.h"
#include "utility/CollectionExtensions.h"
#include "utility/NumberConversions.h"
#include "utility/SequenceExtensions.h"

using MemberPtr = std::shared_ptr<OrbProjectMember>;

std::shared_ptr<OrbProjectTeam> OrbProjectTeam::create() {
    return std::shared_ptr<OrbProjectTeam>(new OrbProjectTeam());
}

void OrbProjectTeam::replaceMembers(const std::vector<MemberPtr>& members) {
    _lock.sync([this, &members] { install(members); });
}

std::vector<MemberPtr> OrbProjectTeam::members() const {
    return _lock.sync([this] { return _members; });
}

void OrbProjectTeam::readMembers(std::vector<MemberPtr>& into) const {
    _lock.sync([this, &into] { into = _members; });
}

MemberPtr OrbProjectTeam::findMember(std::int64_t memberId) const {
    return _lock.sync([this, memberId]() -> MemberPtr {
        // `_members` may hold several members that share an id; the index answers with the last
        // one added or installed.
        const auto found = lastMemberById_.find(memberId);
        return found == lastMemberById_.end() ? nullptr : found->second;
    });
}

// The seed is taken and raised inside the lock, so that two threads adding at once never hand
// out the same id.
MemberPtr OrbProjectTeam::add(std::string name, std::optional<std::string> photoId,
                              std::optional<std::string> email, std::optional<float> costRate) {
    return _lock.sync([&] {
        auto member = OrbProjectMember::create(_idseed, std::move(name), std::move(photoId),
                                               std::move(email), costRate);
        _idseed = lx::saturatingAdd(_idseed, 1);
        _members.push_back(member);
        lastMemberById_[member->id()] = member;
        return member;
    });
}

MemberPtr OrbProjectTeam::add(MemberPtr projectMember) {
    // `projectMember` must not be null because its id is read. Example: adding id 9 to members
    // whose largest id is 3 makes the seed 10.
    _lock.sync([this, &projectMember] {
        _members.push_back(projectMember);
        lastMemberById_[projectMember->id()] = projectMember;
        updateIdSeedUnlocked();
    });
    return projectMember;
}

void OrbProjectTeam::clear() {
    _lock.sync([this] { install({}); });
}

void OrbProjectTeam::remove(std::int64_t memberId) {
    _lock.sync([this, memberId] {
        const auto hasId = [memberId](const MemberPtr& member) { return member->id() == memberId; };
        // Only the first member with the id is removed. If another remains, the index points to
        // the one `lx::firstReservedBy` returns; otherwise the id leaves the index.
        if (lx::removeFirst(_members, hasId)) {
            if (const auto last = lx::firstReservedBy(_members, hasId)) {
                lastMemberById_[memberId] = *last;
            } else {
                lastMemberById_.erase(memberId);
            }
        }
        // This runs even when nothing matched, and it can lower the seed. Example: removing the
        // only member with id 7 while id 4 remains gives seed 5.
        updateIdSeedUnlocked();
    });
}

bool OrbProjectTeam::isMemberNameExist(std::string_view memberName) const {
    return _lock.sync([this, memberName] {
        return lx::any(_members, [memberName](const MemberPtr& member) {
            // Canonical equivalence matches an accent written precomposed with the same accent
            // written as a combining mark.
            return platform::isCanonicallyEquivalent(member->name(), memberName);
        });
    });
}

bool OrbProjectTeam::isMemberEmailExist(std::string_view memberEmail) const {
    return _lock.sync([this, memberEmail] {
        return lx::any(_members, [memberEmail](const MemberPtr& member) {
            // A member without an email never matches.
            return member->email() &&
                   platform::isCanonicallyEquivalent(*member->email(), memberEmail);
        });
    });
}

std::int64_t OrbProjectTeam::count() const {
    return _lock.sync([this] { return static_cast<std::int64_t>(_members.size()); });
}

std::int64_t OrbProjectTeam::idseed() const {
    return _lock.sync([this] { return _idseed; });
}

void OrbProjectTeam::updateIdSeed() {
    _lock.sync([this] { updateIdSeedUnlocked(); });
}

std::shared_ptr<OrbProjectTeam> OrbProjectTeam::clone() const {
    // Copies are made under this team's lock. The new team is filled after that lock is released,
    // so the two locks are never held together.
    auto copies = _lock.sync([this] {
        return lx::map(_members, [](const MemberPtr& member) { return member->clone(); });
    });
    auto team = create();
    team->initByMembers(copies);
    return team;
}

void OrbProjectTeam::install(const std::vector<MemberPtr>& members) {
    _members = members;
    // The index is rebuilt in list order. For ids 3, 7, 7 it keeps the second member with id 7,
    // and the seed becomes 8; an empty list gives seed 1.
    lastMemberById_.clear();
    for (const MemberPtr& member : _members) {
        lastMemberById_[member->id()] = member;
    }
    updateIdSeedUnlocked();
}

// An id from a file may be the largest integer; the seed then stays there instead of
// overflowing.
void OrbProjectTeam::updateIdSeedUnlocked() {
    const auto largest = lx::maxOf(_members, [](const MemberPtr& member) { return member->id(); });
    _idseed = largest ? lx::saturatingAdd(*largest, 1) : 1;
}
