#pragma once
// The batch command's CSV as the tests expect it, written out by hand.

#include <QByteArray>

inline const QByteArray Header = "line,z_x,z_y,t,df,p_two_tailed,p_one_tailed,percent_larger,error\n";
// The first worked example (100, 15, 50, 10, 0.6, 20, 70, 55) after its line number.
inline const QByteArray FirstExample =
    ",-2,0.5,2.5979718727653514,19,0.017661484383170833,0.008830742191585417,0.8830742191585417,\n";
inline const QByteArray EstimatesHeader =
    "line,z_x,z_y,t,df,p_two_tailed,p_one_tailed,percent_larger,"
    "x_z_cc,x_z_cc_lower,x_z_cc_upper,x_t,x_p_one_tailed,x_p_two_tailed,"
    "x_percent_below,x_percent_below_lower,x_percent_below_upper,"
    "y_z_cc,y_z_cc_lower,y_z_cc_upper,y_t,y_p_one_tailed,y_p_two_tailed,"
    "y_percent_below,y_percent_below_lower,y_percent_below_upper,z_dcc,error\n";
// The same under the Italian convention: semicolons, decimal commas.
inline const QByteArray ItalianHeader = "line;z_x;z_y;t;df;p_two_tailed;p_one_tailed;percent_larger;error\n";
inline const QByteArray ItalianFirstExample =
    ";-2;0,5;2,5979718727653514;19;0,017661484383170833;0,008830742191585417;0,8830742191585417;\n";
inline const QByteArray EmptyScoreY =
    ",,,,,,,,Errore di input  (  Punteggio del soggetto al test Y:  )  "
    "I dati non sono stati inseriti in questo campo.\n";
