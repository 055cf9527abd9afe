/*
 * Binds the fields of a marker and of its driving hints to text names, with the hints nested in
 * the marker as one field.
 */
#include "ai/AINode.h"

namespace cs {

void NodeSettings::describe(Fields<NodeSettings>& f) {
    // AICar takes exactly 0 as no limit and then sets full throttle.
    f.add("speedLimit", &NodeSettings::speedLimit);
    f.add("speedLimitDistance", &NodeSettings::speedLimitDistance);
    f.add("handBrake", &NodeSettings::handBrake);
    f.add("handBrakeDistance", &NodeSettings::handBrakeDistance);
    f.add("handBrakeDuration", &NodeSettings::handBrakeDuration);
    // At zero or below, AICar uses 40 instead.
    f.add("handBrakeThresholdSpeed", &NodeSettings::handBrakeThresholdSpeed);
}

void AINode::describe(Fields<AINode>& f) {
    f.add("nextNode", &AINode::nextNode);
    f.add("previousNode", &AINode::previousNode);
    f.add("number", &AINode::number);
    f.add("nodeSettings", &AINode::nodeSettings);
    f.add("AlternateNextNodes", &AINode::AlternateNextNodes);
    f.add("AlternatePreviousNodes", &AINode::AlternatePreviousNodes);
    f.add("GizmosColor", &AINode::GizmosColor);
}

}  // namespace cs
