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
// The same under the Italian convention: semicolons, decimal commas, each
// figure with decimals quoted.
inline const QByteArray ItalianHeader = "line;z_x;z_y;t;df;p_two_tailed;p_one_tailed;percent_larger;error\n";
inline const QByteArray ItalianFirstExample =
    ";-2;\"0,5\";\"2,5979718727653514\";19;\"0,017661484383170833\";\"0,008830742191585417\";"
    "\"0,8830742191585417\";\n";
inline const QByteArray EmptyScoreY =
    ",,,,,,,,Errore di input  (  Punteggio del soggetto al test Y:  )  "
    "I dati non sono stati inseriti in questo campo.\n";

// text as the CSV writes one field: quoted, its quotes doubled, when it holds
// a comma, a semicolon, a tab, a quote or a line break.
inline QByteArray CsvField(QByteArray text)
{
    for (const char c : {',', ';', '\t', '"', '\r', '\n'})
        if (text.contains(c))
            return '"' + text.replace("\"", "\"\"") + '"';
    return text;
}

// Rows of the point CSV, without quoted fields, the Italian way: semicolons
// between the fields, and each figure with a point given a comma and quoted.
inline QByteArray ItalianRows(const QByteArray& pointRows)
{
    QByteArrayList rows;
    for (const QByteArray& row : pointRows.split('\n')) {
        QByteArrayList fields = row.split(',');
        for (QByteArray& field : fields)
            if (field.contains('.'))
                field = '"' + field.replace('.', ',') + '"';
        rows << fields.join(';');
    }
    return rows.join('\n');
}
