/*
 * Implements the fake quiz's project save, which counts each call and clears the modified flag,
 * and the builder of result documents that the Reports page tests import, post to the store or
 * encode into result files.
 */
#include "reports_ui_fakes.h"

#include "reports/ui/reports_frame.h"

namespace zv {

// Tests read the save count to tell whether a removal, an import or a synchronisation round wrote
// the project.
void FakePageQuiz::SaveProject() {
  ++saves;
  if (frame) DatabaseRelease release(frame->Database());
  modified = false;
}

std::string ResultXml(const std::string& session, const std::string& user, int revision, int score,
                      const std::string& status, const std::string& quiz_id) {
  // Points are the score divided by ten over a maximum of 10, so 55 gives 5 points. The
  // timestamp's day is the session's last character, so S3 gives day 3. Each result has one
  // correct interaction on item 1, with y given for answer 1 and n for answer 2.
  return "<quiz><general><quizid>" + quiz_id + "</quizid><session>" + session +
         "</session><title>Geography</title>"
         "<user>" +
         user + "</user><revision>" + std::to_string(revision) + "</revision><status>" + status +
         "</status><userscore>" + std::to_string(score) + "</userscore><userpoints>" + std::to_string(score / 10) +
         "</userpoints><maxpoints>10</maxpoints><passingscore>50</passingscore><passingpoints>5</passingpoints>"
         "<timestamp>2024-01-0" +
         session.substr(session.size() - 1) +
         " 10:00</timestamp><timeelapsed>00:01:30"
         "</timeelapsed></general><interactions><i><id>1</id><result>correct</result><points>2</points><answers>"
         "<answer id=\"1\" userresponse=\"y\"/><answer id=\"2\" "
         "userresponse=\"n\"/></answers></i></interactions></quiz>";
}

}  // namespace zv
