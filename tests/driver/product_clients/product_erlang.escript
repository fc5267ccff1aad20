#!/usr/bin/env escript
%%! -noshell
%% product_erlang.escript SERVER LIBRARY MESSAGES_DIR: Erlang/OTP's odbc
%% application (as Erlang applications use it) through unixODBC and the
%% product library, against ferrow-hs2-server run here as a child at a free
%% port, with ODBC files and a HOME of its own.
%%
%% Connects by DSN and by connection string (odbc:connect takes a connection
%% string either way); describe_table, the one catalog call the application
%% offers, in both cases of the name; param_query with every parameter type
%% the application binds; the rows read back cell by cell as the Erlang terms
%% it makes; a result of 100,000 rows, whole and through a cursor; a server
%% error's SQLSTATE; transactions as the application drives them.
-mode(compile).

-define(DRIVER, "Ferrow Product").
-define(DSN, "FerrowErlang").
-define(ROWS, 100000).
%% The application binds a text column with room for the length the driver
%% reports (255 for STRING by default): its users set the length they need.
-define(STRING_LENGTH, 400000).

main([Server, Library, Messages]) ->
    Work = string:trim(os:cmd("mktemp -d /tmp/ferrow-erlang-XXXXXX")),
    ok = file:make_dir(filename:join(Work, "home")),
    ServerPort = open_port({spawn_executable, Server},
                           [{args, ["--port", "0", "--no-sasl"]}, {line, 64}, exit_status]),
    {os_pid, ServerPid} = erlang:port_info(ServerPort, os_pid),
    Port = receive
               {ServerPort, {data, {eol, Line}}} -> list_to_integer(Line)
           after 30000 -> halt_with("the server printed no port")
           end,
    write_configuration(Work, Library, Messages, Port),
    ok = odbc:start(),
    put(counts, {0, 0}),
    try
        run_cases(Port)
    catch
        Class:Reason:Stack ->
            failed("the cases ended early", {Class, Reason, Stack})
    end,
    os:cmd("kill " ++ integer_to_list(ServerPid)),
    os:cmd("rm -rf " ++ Work),
    {Passed, Failed} = get(counts),
    io:format("~b passed, ~b failed~n", [Passed, Failed]),
    halt(case Failed of 0 -> 0; _ -> 1 end);
main(_) ->
    halt_with("usage: product_erlang.escript SERVER LIBRARY MESSAGES_DIR").

halt_with(Text) ->
    io:format(standard_error, "~s~n", [Text]),
    halt(2).

write_configuration(Work, Library, Messages, Port) ->
    Write = fun(Name, Text) -> ok = file:write_file(filename:join(Work, Name), Text) end,
    Write("odbcinst.ini", ["[", ?DRIVER, "]\nDriver=", Library, "\n"]),
    Write("odbc.ini", io_lib:format("[~s]\nDriver=~s\nHost=127.0.0.1\nPort=~b\nAuthMech=0\nThriftTransport=0\n"
                                    "DefaultStringColumnLength=~b\n", [?DSN, ?DRIVER, Port, ?STRING_LENGTH])),
    Write("tavro.ferrowodbc.ini", ["[Driver]\nERRORMESSAGESPATH=", Messages, "\nLogLevel=0\nLogPath=", Work, "/\n"]),
    % Read by unixODBC and the driver in the application's port program,
    % started at each connect.
    [true = os:putenv(Name, Value) || {Name, Value} <- [{"ODBCSYSINI", Work},
                                                        {"ODBCINI", filename:join(Work, "odbc.ini")},
                                                        {"TAVROFERROWINI", filename:join(Work, "tavro.ferrowodbc.ini")},
                                                        {"HOME", filename:join(Work, "home")}]],
    ok.

count(Which) ->
    {P, F} = get(counts),
    put(counts, case Which of passed -> {P + 1, F}; failed -> {P, F + 1} end).

check(true, Label) -> count(passed), io:format("ok - ~s~n", [Label]);
check(Other, Label) -> failed(Label, Other).

failed(Label, Detail) ->
    count(failed),
    io:format("FAILED - ~s: ~tP~n", [Label, Detail, 12]).

same(Want, Got, Label) when Want =:= Got -> check(true, Label);
same(Want, Got, Label) -> failed(Label, {want, Want, got, Got}).

%% The SQLSTATE the application appends to its error texts.
state_of(Reason) when is_list(Reason) ->
    case string:find(Reason, "SQLSTATE IS: ") of
        nomatch -> Reason;
        Rest -> string:slice(Rest, 13, 5)
    end;
state_of(Reason) -> Reason.

connect(How) ->
    % Scrollable cursors off: the driver's cursors go forward only.
    odbc:connect(How, [{scrollable_cursors, off}, {tuple_row, on}, {binary_strings, off}]).

run_cases(Port) ->
    ConnectionString = lists:flatten(io_lib:format(
        "DRIVER={~s};Host=127.0.0.1;Port=~b;AuthMech=0;ThriftTransport=0", [?DRIVER, Port])),
    connecting(ConnectionString),
    {ok, Db} = connect("DSN=" ++ ?DSN),
    catalog(Db),
    ok = sql(Db, "CREATE TABLE erlang_values (id INT, c_tiny TINYINT, c_small SMALLINT, c_int INT, c_big BIGINT, "
                 "c_double DOUBLE, c_decimal DECIMAL(28,6), c_text STRING, c_text_wide STRING, c_timestamp TIMESTAMP)"),
    inserting(Db),
    reading(Db),
    long_results(Db),
    errors(Db),
    transactions(Db, ConnectionString),
    ok = sql(Db, "DROP TABLE erlang_values"),
    odbc:disconnect(Db).

sql(Db, Text) ->
    case odbc:sql_query(Db, Text) of
        {updated, _} -> ok;
        {selected, _, _} -> ok;
        Other -> Other
    end.

connecting(ConnectionString) ->
    lists:foreach(
      fun({How, Label}) ->
              case connect(How) of
                  {ok, C} ->
                      same({selected, ["c_int", "c_string"], [{2147483647, "Spark text"}]},
                           odbc:sql_query(C, "SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL"),
                           "connect by " ++ Label ++ ": a row of the seed table"),
                      odbc:disconnect(C);
                  Error ->
                      failed("connect by " ++ Label, Error)
              end
      end,
      [{"DSN=" ++ ?DSN, "DSN"}, {ConnectionString, "connection string"}]),
    {error, Refused} = connect("DSN=NoSuchDsn"),
    same("IM002", state_of(Refused), "an unknown DSN is refused with the driver manager's SQLSTATE").

catalog(Db) ->
    {ok, Columns} = odbc:describe_table(Db, "all_types"),
    same(21, length(Columns), "describe_table: every column"),
    same([{"c_boolean", sql_bit}, {"c_tinyint", sql_tinyint}, {"c_smallint", sql_smallint},
          {"c_int", sql_integer}, {"c_bigint", 'SQL_BIGINT'}, {"c_float", sql_real}, {"c_double", sql_double},
          {"c_decimal", {sql_decimal, 10, 2}}],
         lists:sublist(Columns, 8), "describe_table: the numeric columns' types"),
    same({"c_string", {sql_varchar, ?STRING_LENGTH}}, lists:nth(9, Columns),
         "describe_table: a STRING column as long as the DSN says"),
    % Spark's names are case-insensitive.
    same({ok, Columns}, odbc:describe_table(Db, "ALL_TYPES"), "describe_table: the name in upper case"),
    {error, Missing} = odbc:describe_table(Db, "no_such_table"),
    same("42P01", state_of(Missing), "describe_table of a missing table").

%% Non-ASCII in the Latin, Greek and CJK planes and beyond the BMP.
text_of(Length) ->
    Piece = [16#e9, 16#20ac, 16#436, 16#8a9e, 16#1d11e],
    [lists:nth(I rem 5 + 1, Piece) || I <- lists:seq(0, Length - 1)].

%% id, tinyint, smallint, int, bigint, double, decimal, text (as UTF-8
%% bytes through sql_varchar), text (as UTF-16 through sql_wvarchar),
%% timestamp.
rows() ->
    Texts = [[], [16#fc], text_of(300), text_of(100000)],
    [[1, -128, -32768, -2147483648, "-9223372036854775808", 1.5, "-1234567890123456789012.345678",
      lists:nth(1, Texts), lists:nth(1, Texts), {{2024, 2, 29}, {12, 34, 56}}],
     [2, 127, 32767, 2147483647, "9223372036854775807", -2.5e-300, "1234567890123456789012.345678",
      lists:nth(2, Texts), lists:nth(2, Texts), {{1999, 12, 31}, {23, 59, 59}}],
     [3, 0, 1, 2, "4294967296", 0.1, "0.000001", lists:nth(3, Texts), lists:nth(3, Texts),
      {{1, 1, 1}, {0, 0, 0}}],
     [4, 1, 2, 3, "-4294967297", 1.7976931348623157e308, "9999999999999999999999.999999",
      lists:nth(4, Texts), lists:nth(4, Texts), {{9999, 12, 31}, {23, 59, 59}}],
     [5, null, null, null, null, null, null, null, null, null]].

%% The application's port program refuses a text parameter of 100,000
%% characters itself (badarg, its own limit): that text is written by the
%% server and read back like the others.
long_text_id() -> 4.

%% The application has no BIGINT parameter type: a 64-bit integer goes as
%% its text (sql_varchar), which the driver takes for the BIGINT marker whole.
%% Its sql_timestamp carries whole seconds only, and it has no DATE type.
%% Texts go as UTF-8 bytes (sql_varchar) or as UTF-16 (sql_wvarchar, the
%% wide binding), each sized by the application as the value needs.
parameters(Rows) ->
    Column = fun(N) -> [lists:nth(N, Row) || Row <- Rows] end,
    % sql_varchar takes a string (a list of bytes), sql_wvarchar a binary of
    % UTF-16 code units; the application adds the terminator of each.
    Utf8 = [case T of null -> null; _ -> binary_to_list(unicode:characters_to_binary(T)) end || T <- Column(8)],
    Utf16 = [case T of null -> null; _ -> unicode:characters_to_binary(T, unicode, {utf16, little}) end
             || T <- Column(9)],
    Size = fun(V) when is_list(V) -> length(V); (V) -> byte_size(V) end,
    Longest = fun(Values) -> lists:max([2 | [Size(V) || V <- Values, V =/= null]]) end,
    [{sql_integer, Column(1)}, {sql_tinyint, Column(2)}, {sql_smallint, Column(3)}, {sql_integer, Column(4)},
     {{sql_varchar, 20}, Column(5)}, {sql_double, Column(6)}, {{sql_varchar, 30}, Column(7)},
     {{sql_varchar, Longest(Utf8)}, Utf8}, {{sql_wvarchar, Longest(Utf16) div 2}, Utf16},
     {sql_timestamp, Column(10)}].

inserting(Db) ->
    Insert = "INSERT INTO erlang_values VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    Rows = [case Row of
                [4 | _] -> lists:sublist(Row, 7) ++ [null, null] ++ lists:nthtail(9, Row);
                _ -> Row
            end || Row <- rows()],
    {Long, Short} = lists:partition(fun([Id | _]) -> Id =:= 3 orelse Id =:= 4 end, Rows),
    % Each row on its own: the application binds a column's values as one
    % array, and the driver runs an array of parameter sets row by row.
    % The server reports no count of rows changed (SQLRowCount answers -1),
    % which the application gives as undefined.
    lists:foreach(fun(Row) ->
                          same({updated, undefined}, odbc:param_query(Db, Insert, parameters([Row])),
                               io_lib:format("row ~b inserted", [hd(Row)]))
                  end, Short),
    same({updated, undefined}, odbc:param_query(Db, Insert, parameters(Long)), "rows 3 and 4 as one array"),
    % Statement text goes to the driver as bytes: its UTF-8 here.
    ok = sql(Db, utf8_bytes(io_lib:format("UPDATE erlang_values SET c_text = repeat('~ts', 20000), "
                               "c_text_wide = repeat('~ts', 20000) WHERE id = ~b",
                               [text_of(5), text_of(5), long_text_id()]))).

utf8_bytes(Text) -> binary_to_list(unicode:characters_to_binary(Text)).

%% Every text reads back as bound: a decimal below 1 keeps its 0 before
%% the point.
read_as(_, _) -> none.

reading(Db) ->
    {selected, _, Got} = odbc:sql_query(Db, "SELECT id, c_tiny, c_small, c_int, c_big, c_double, c_decimal, "
                                            "c_text, c_text_wide, c_timestamp FROM erlang_values ORDER BY id"),
    Wanted = rows(),
    same(length(Wanted), length(Got), "as many rows as inserted"),
    Names = ["id", "c_tiny", "c_small", "c_int", "c_big", "c_double", "c_decimal", "c_text", "c_text_wide",
             "c_timestamp"],
    lists:foreach(
      fun({GotRow, Want = [Id | _]}) ->
              lists:foreach(
                fun(N) ->
                        Label = io_lib:format("row ~b ~s", [Id, lists:nth(N, Names)]),
                        Value = element(N, GotRow),
                        Expected = case read_as(Id, N) of none -> lists:nth(N, Want); As -> As end,
                        cell(N, Expected, Value, Label)
                end, lists:seq(1, 10))
      end, lists:zip(Got, lists:sublist(Wanted, length(Got)))).

%% The terms the application makes: integers, floats, a BIGINT and a DECIMAL
%% with a scale as their text, text as a string of the bytes (UTF-8 here) or, for a wide
%% column, of the characters, a timestamp as a tuple of whole seconds.
cell(_, null, Value, Label) -> same(null, Value, Label ++ " is NULL");
cell(5, Expected, Value, Label) -> same(Expected, Value, Label);
cell(6, Expected, Value, Label) -> check(is_float(Value) andalso Value == Expected, Label ++ " " ++ io_lib:format("~p", [Value]));
cell(N, Expected, Value, Label) when N =:= 8; N =:= 9 ->
    Text = unicode:characters_to_list(list_to_binary(Value)),
    same(length(Expected), length(Text), Label ++ " length"),
    check(Text =:= Expected, Label ++ " equal");
cell(_, Expected, Value, Label) -> same(Expected, Value, Label).

long_results(Db) ->
    Counting = lists:flatten(io_lib:format(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ~b) "
        "SELECT i, 'row ' || i AS t FROM n", [?ROWS])),
    case odbc:sql_query(Db, Counting, 120000) of
        {selected, ["i", "t"], Rows} ->
            same(?ROWS, length(Rows), "a result of 100,000 rows: every row"),
            check(lists:all(fun({{I, T}, K}) -> I =:= K andalso T =:= "row " ++ integer_to_list(K) end,
                            lists:zip(Rows, lists:seq(1, length(Rows)))), "each in its place");
        Other ->
            failed("a result of 100,000 rows", Other)
    end,
    % Through the application's cursor: select_count, then pages of next.
    {ok, _} = odbc:select_count(Db, Counting, 120000),
    same(?ROWS, page_through(Db, 0), "100,000 rows through the cursor, a page of 1000 at a time").

page_through(Db, Seen) ->
    case odbc:select(Db, next, 1000) of
        {selected, _, []} -> Seen;
        {selected, _, Rows} ->
            {First, _} = hd(Rows),
            First =:= Seen + 1 orelse error({out_of_order, First, Seen}),
            page_through(Db, Seen + length(Rows));
        Other -> error(Other)
    end.

errors(Db) ->
    {error, Reason} = odbc:sql_query(Db, "SELECT * FROM no_such_table"),
    same("42P01", state_of(Reason), "a server error carries its SQLSTATE"),
    check(string:find(Reason, "no_such_table") =/= nomatch, "the message names the table"),
    same({selected, ["7"], [{7}]}, odbc:sql_query(Db, "SELECT 7 AS `7`"), "the connection stays usable").

transactions(Db, ConnectionString) ->
    % The application turns autocommit off as it connects when asked; the
    % driver refuses (HYC00: the server has no transactions), and the
    % application's port program gives up on the connection without passing
    % the SQLSTATE on (its way, with crash reports, quieted here): the
    % connect fails.
    logger:set_primary_config(level, none),
    Connected = odbc:connect(ConnectionString, [{scrollable_cursors, off}, {auto_commit, off}]),
    timer:sleep(100),
    logger:set_primary_config(level, notice),
    case Connected of
        {error, Refused} ->
            same(connection_closed, Refused, "a connection without autocommit is refused");
        {ok, Manual} ->
            odbc:disconnect(Manual),
            failed("a connection without autocommit is refused", accepted)
    end,
    % Unless IgnoreTransactions lets such a client connect: commit and
    % rollback then end nothing, the rows written stay.
    {ok, Ignoring} = odbc:connect(ConnectionString ++ ";IgnoreTransactions=1",
                                  [{scrollable_cursors, off}, {auto_commit, off}]),
    {updated, _} = odbc:sql_query(Ignoring, "INSERT INTO erlang_values (id) VALUES (8)"),
    same(ok, odbc:commit(Ignoring, rollback), "with IgnoreTransactions=1 it connects, and a rollback succeeds"),
    same({selected, ["n"], [{"1"}]}, odbc:sql_query(Ignoring, "SELECT COUNT(*) AS n FROM erlang_values WHERE id = 8"),
         "and the row written stays"),
    odbc:disconnect(Ignoring),
    % In autocommit mode the application refuses commit itself, before the
    % driver sees it.
    same({error, not_an_explicit_commit_connection}, odbc:commit(Db, commit), "commit in autocommit mode"),
    ok = sql(Db, "INSERT INTO erlang_values (id) VALUES (7)"),
    same({selected, ["n"], [{"1"}]}, odbc:sql_query(Db, "SELECT COUNT(*) AS n FROM erlang_values WHERE id = 7"),
         "a row written in autocommit mode stays").
